/*
 * Checks how text is placed, rotated, clipped and measured by drawing block glyphs and reading the
 * pixels back. A full block lights its whole cell, so a string of them becomes a solid rectangle
 * whose edges follow from the anchor point, the size and the justification. Style, justification,
 * viewport and current position are set by one call and read by later ones, so the order of calls
 * within a test matters.
 */
#include <string>

#include "graph/font8x8.h"
#include "graph_fixture.h"

namespace graph_testing {
namespace {

using namespace graph;

// CP852 block glyphs: full, upper half.
constexpr char kFullBlock = '\xDB';
constexpr char kUpperHalf = '\xDF';

class TextTest : public GraphTest {
protected:
    // Whether exactly the absolute rectangle is lit within a margin around it.
    void ExpectLitBox(int left, int top, int right, int bottom) {
        // The margin of 3 pixels catches text drawn too large or shifted. The ASSERT leaves this
        // helper at the first wrong pixel, so a misplaced box gives one message instead of
        // hundreds.
        for (int y = top - 3; y <= bottom + 3; ++y) {
            for (int x = left - 3; x <= right + 3; ++x) {
                const bool inside = x >= left && x <= right && y >= top && y <= bottom;
                ASSERT_EQ(Pixel(x, y) != 0, inside) << x << "," << y;
            }
        }
    }
};

TEST_F(TextTest, FontHasTheBlockGlyphs) {
    // Each glyph takes kGlyphSize consecutive bytes, one per row. The pixel tests rely on these
    // two shapes.
    for (int row = 0; row < kGlyphSize; ++row) {
        EXPECT_EQ(kDefaultFont[0xDB * kGlyphSize + row], 0xFF) << row;
        EXPECT_EQ(kDefaultFont[0xDF * kGlyphSize + row], row < 4 ? 0xFF : 0x00) << row;
    }
}

TEST_F(TextTest, JustificationPlacesTheTextBox) {
    const std::string text(3, kFullBlock);
    const int x = 300, y = 200;
    for (int size : {1, 2}) {
        const int width = 24 * size, height = 8 * size;
        struct Case {
            int horiz, vert;
            int left, top;
        };
        // At size 2 the box is 48x16, so centring on (300, 200) puts its corner at (276, 192) and
        // its last pixel at (323, 207).
        const Case cases[] = {
            {LeftText, TopText, x, y},
            {CenterText, TopText, x - width / 2, y},
            {RightText, TopText, x - width, y},
            {LeftText, CenterText, x, y - height / 2},
            {CenterText, CenterText, x - width / 2, y - height / 2},
            {RightText, CenterText, x - width, y - height / 2},
            {LeftText, BottomText, x, y - height},
            {CenterText, BottomText, x - width / 2, y - height},
            {RightText, BottomText, x - width, y - height},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE("size " + std::to_string(size) + " justify " + std::to_string(c.horiz) + "," +
                         std::to_string(c.vert));
            // The box of the previous case would otherwise count as lit pixels in this one.
            ClearDevice();
            SetTextStyle(DefaultFont, HorizDir, size);
            SetTextJustify(c.horiz, c.vert);
            EXPECT_EQ(TextWidth(text), width);
            EXPECT_EQ(TextHeight(text), height);
            OutTextXY(x, y, text);
            ExpectLitBox(c.left, c.top, c.left + width - 1, c.top + height - 1);
        }
    }
}

TEST_F(TextTest, VerticalTextReadsUpwardsRotatedCounterClockwise) {
    SetTextStyle(DefaultFont, VertDir, 2);
    SetTextJustify(LeftText, TopText);
    // Upper half block then a blank: the glyph's top turns to the left, the first
    // character sits at the bottom.
    OutTextXY(100, 100, std::string{kUpperHalf, ' '});
    // At size 2 a cell is 16 pixels, so the text fills x 100 to 115 and y 100 to 131. The first
    // character has the lower cell, from y 116, and its lit half is x 100 to 107.
    ExpectLitBox(100, 116, 107, 131);

    ClearDevice();
    SetTextJustify(CenterText, BottomText);
    OutTextXY(100, 100, std::string(2, kFullBlock));
    // The column is 16 wide and 32 tall: centred it starts at 100 - 8 = 92, and bottom-justified
    // at 100 - 32 = 68.
    ExpectLitBox(92, 68, 107, 99);
}

TEST_F(TextTest, TextIsClippedToTheViewport) {
    SetViewPort(10, 10, 29, 29, true);
    // Coordinates count from the viewport's corner, so the text starts at absolute (26, 26).
    // Unclipped it would reach (57, 33), past the limit of 29 both ways.
    OutTextXY(16, 16, std::string(4, kFullBlock));
    EXPECT_EQ(Pixel(26, 26), White);
    EXPECT_EQ(Pixel(29, 29), White);
    EXPECT_FALSE(AnyLit(30, 0, 100, 100));
    EXPECT_FALSE(AnyLit(0, 30, 100, 100));
}

TEST_F(TextTest, OutTextAdvancesOnlyForLeftHorizontalText) {
    struct Case {
        int horiz, direction;
        int advance;
    };
    const Case cases[] = {
        {LeftText, HorizDir, 24},  {CenterText, HorizDir, 0}, {RightText, HorizDir, 0},
        {LeftText, VertDir, 0},    {CenterText, VertDir, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.horiz) + "/" + std::to_string(c.direction));
        SetTextStyle(DefaultFont, c.direction, 1);
        SetTextJustify(c.horiz, TopText);
        MoveTo(50, 60);
        OutText("abc");
        EXPECT_EQ(GetX(), 50 + c.advance);
        EXPECT_EQ(GetY(), 60);
        OutTextXY(200, 200, "abc");
        EXPECT_EQ(GetX(), 50 + c.advance) << "OutTextXY never moves the position";
    }
}

TEST_F(TextTest, UserCharSizeIsRecordedButKeepsTheBitmapSize) {
    SetUserCharSize(6, 6, 5, 5);
    EXPECT_EQ(GraphResult(), grOk);
    const UserCharSizeType size = GetUserCharSize();
    EXPECT_EQ(size.multX, 6);
    EXPECT_EQ(size.divX, 6);
    EXPECT_EQ(size.multY, 5);
    EXPECT_EQ(size.divY, 5);
    // A ratio of 30/6 would widen the text fivefold and 0/5 would flatten it, yet two characters
    // still measure 16 by 8.
    SetUserCharSize(30, 6, 0, 5);
    EXPECT_EQ(GetUserCharSize().multX, 30);
    EXPECT_EQ(TextWidth("AB"), 16);
    EXPECT_EQ(TextHeight("AB"), 8);
}

}  // namespace
}  // namespace graph_testing
