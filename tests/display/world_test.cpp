// World windows: placement, clamping, rounding, world mapping, radii and text size.
#include <gtest/gtest.h>

#include "display/graphics.h"
#include "display_fixture.h"
#include "graph/graph.h"

namespace {

using display_testing::DisplayTest;
using namespace display;

// Opposite corners in normalized screen units. In a `given` rectangle they may come in either
// order; in a `stored` one the smaller values come first.
struct Rect {
    double x1, y1, x2, y2;
};

// One DefineWindow call with the normalized bounds it must store and the inclusive pixel edges it
// must derive on a 640x480 screen.
struct DefineCase {
    Rect given;
    Rect stored;
    int left, right, top, bottom;
};

// Normalized y grows upward and pixel y downward, so the top edge comes from the larger y. In the
// first row the left edge is 0.1 · 639 = 63.9, stored as 64, and the top is (1 - 0.5) · 479 =
// 239.5, stored as 240.
TEST_F(DisplayTest, DefineWindowOrdersClampsAndRounds) {
    const DefineCase cases[] = {
        {{0.9, 0.2, 0.1, 0.5}, {0.1, 0.2, 0.9, 0.5}, 64, 575, 240, 383},
        {{-0.2, 0, 1.3, 1}, {0, 0, 1, 1}, 0, 639, 0, 479},
        // 319.5 and 239.5 go to the larger integer.
        {{0, 0.5, 0.5, 1}, {0, 0.5, 0.5, 1}, 0, 320, 0, 240},
        {{0.5, 1.2, 0.25, -3}, {0.25, 0, 0.5, 1}, 160, 320, 0, 479},
    };
    for (const DefineCase& c : cases) {
        DefineWindow(3, c.given.x1, c.given.y1, c.given.x2, c.given.y2);
        const WorldWindow& w = GetWorldWindow(3);
        SCOPED_TRACE(testing::Message()
                     << c.given.x1 << "," << c.given.y1 << "," << c.given.x2 << "," << c.given.y2);
        EXPECT_DOUBLE_EQ(w.NdcX1, c.stored.x1);
        EXPECT_DOUBLE_EQ(w.NdcY1, c.stored.y1);
        EXPECT_DOUBLE_EQ(w.NdcX2, c.stored.x2);
        EXPECT_DOUBLE_EQ(w.NdcY2, c.stored.y2);
        // Width and height must come from the ordered, clamped bounds, otherwise a reversed
        // rectangle would give a negative size.
        EXPECT_DOUBLE_EQ(w.NdcWidth, c.stored.x2 - c.stored.x1);
        EXPECT_DOUBLE_EQ(w.NdcHeight, c.stored.y2 - c.stored.y1);
        EXPECT_EQ(w.PixLeft, c.left);
        EXPECT_EQ(w.PixRight, c.right);
        EXPECT_EQ(w.PixTop, c.top);
        EXPECT_EQ(w.PixBottom, c.bottom);
    }
}

TEST_F(DisplayTest, DefineWindowLeavesTheCurrentWindowAlone) {
    DefineWindow(1, 0, 0, 0.5, 0.5);
    Scale(1, 0, 0, 10, 10);
    SelectWindow(1);
    // Were this window selected by being defined, the viewport would start at x 320, y 0 instead
    // of window 1's 0, 240.
    DefineWindow(2, 0.5, 0.5, 1, 1);
    EXPECT_EQ(CurrentWindow(), 1);
    EXPECT_EQ(graph::GetViewSettings().x1, 0);
    EXPECT_EQ(graph::GetViewSettings().y1, 240);
}

TEST_F(DisplayTest, ScaleOrdersTheWorldAndForgetsThePreviousPoint) {
    DefineWindow(4, 0, 0, 1, 1);
    Scale(4, 10, 3, 0, 2.5);  // a difference of exactly 0.5 is accepted
    // The cast reaches the stored record itself, so the flag set below is the one the second Scale
    // has to clear.
    WorldWindow& w = const_cast<WorldWindow&>(GetWorldWindow(4));
    EXPECT_EQ(w.XMin, 0);
    EXPECT_EQ(w.XMax, 10);
    EXPECT_EQ(w.YMin, 2.5);
    EXPECT_EQ(w.YMax, 3);
    // The previous point is reset to the lower-left corner of the ordered world range, not to the
    // first corner passed in.
    EXPECT_EQ(w.PrevX, 0);
    EXPECT_EQ(w.PrevY, 2.5);
    w.HasPrevious = 1;
    Scale(4, 0, 0, 0.5, 10);
    EXPECT_EQ(GetWorldWindow(4).HasPrevious, 0);
}

struct MappingCase {
    double x, y;
    int px, py;
};

TEST_F(DisplayTest, WorldToDeviceTruncatesAndLimits) {
    // 0.5 wide and 0.25 high, seconds by volts.
    DefineWindow(5, 0.25, 0.25, 0.75, 0.5);
    Scale(5, 0, 0, 30, 14);
    SelectWindow(5);
    const MappingCase cases[] = {
        {0, 0, 0, 119},    // fy = 119.75
        {30, 14, 319, 0},  // fx = 319.5
        {15, 7, 159, 59},  // 159.75, 59.875
        {-3e7, 0, -32000, 119}, {3e7, -1e9, 32000, 32000}, {0, 1e9, 0, -32000},
    };
    for (const MappingCase& c : cases) {
        int px = 0, py = 0;
        WorldToDevice(c.x, c.y, px, py);
        EXPECT_EQ(px, c.px) << c.x << "," << c.y;
        EXPECT_EQ(py, c.py) << c.x << "," << c.y;
    }
}

// The mapping factors are shared by the windows. Scaling window 2 replaces them while window 1
// stays current, so x = 10 lands at 10/20 · 639 = 319.5, cut to 319. Selecting window 1 again
// brings back its own range and gives 639.
TEST_F(DisplayTest, ScaleOfAnotherWindowChangesTheMappingUntilTheNextSelection) {
    DefineWindow(1, 0, 0, 1, 1);
    Scale(1, 0, 0, 10, 10);
    DefineWindow(2, 0, 0, 1, 1);
    Scale(2, 0, 0, 100, 100);
    SelectWindow(1);
    Scale(2, 0, 0, 20, 20);
    int px = 0, py = 0;
    WorldToDevice(10, 10, px, py);
    EXPECT_EQ(px, 319);  // 10 of 20 units
    EXPECT_EQ(CurrentWindow(), 1);
    SelectWindow(1);
    WorldToDevice(10, 10, px, py);
    EXPECT_EQ(px, 639);
}

// The radius as drawn: the rightmost lit pixel on the centre row.
int DrawnRadius(platform::FrameBuffer& frame, int cx, int cy) {
    // Scanning inward from the right edge makes the first lit pixel the outermost one. A row that
    // is dark from cx onward gives -1, which keeps "nothing drawn" apart from a radius of 0.
    for (int x = frame.Width() - 1; x >= cx; --x)
        if (frame.At(x, cy) != 0) return x - cx;
    return -1;
}

struct RadiusCase {
    double ndcWidth, xRange, r;
    int radius;
};

// The radius in pixels is r times ndcWidth · 639 / xRange, rounded: 0.5 · 639 / 10 = 31.95 gives
// 32. The y range plays no part.
TEST_F(DisplayTest, CircleRadiusFollowsTheHorizontalScale) {
    const RadiusCase cases[] = {
        {0.5, 10, 1, 32},      // 31.95
        {1.0, 10, 1, 64},      // 63.9
        {0.5, 20, 1, 16},      // 15.975
        {0.5, 10, 0.0001, 0},  // the smallest radius allowed
    };
    for (const RadiusCase& c : cases) {
        graph::SetViewPort(0, 0, graph::GetMaxX(), graph::GetMaxY(), true);
        // A circle left from the row before would spoil the scan: the second one reaches x = 319 +
        // 64 = 383, while the third is centred at 159 on the same pixel row.
        graph::ClearDevice();
        DefineWindow(6, 0, 0, c.ndcWidth, 1);
        Scale(6, 0, 0, c.xRange, 10);
        SelectWindow(6);
        SetDrawColor(graph::White);
        WorldCircle(c.xRange / 2, 5, c.r);
        int cx = 0, cy = 0;
        // The window starts at the top left of the screen, so these viewport coordinates can be
        // used directly as frame coordinates.
        WorldToDevice(c.xRange / 2, 5, cx, cy);
        EXPECT_NEAR(HorizontalScale(), c.ndcWidth * 639 / c.xRange, 1e-9);
        EXPECT_EQ(DrawnRadius(host().Frame(), cx, cy), c.radius) << c.ndcWidth << " " << c.r;
    }
}

struct CharSizeCase {
    Rect window;
    double wf, hf;
    graph::UserCharSizeType size;
};

// The multiplier is the window's pixel extent times the factor over 200, rounded to the nearest
// integer, while the divisors stay at 6 and 5. For the comment line, 310 · 20 / 200 = 31 and 25 ·
// 65 / 200 = 8.125, which gives 8.
TEST_F(DisplayTest, WorldCharSizeFollowsTheViewport) {
    const CharSizeCase cases[] = {
        {{0, 0, 1, 1}, 2, 2, {6, 6, 5, 5}},                    // 6.39 and 4.79: normal size
        {{0, 0.5, 0.5, 1}, 5, 4, {8, 6, 5, 5}},                // 320 · 5 / 200 and 240 · 4 / 200
        {{0.01, 0.001, 0.495, 0.053}, 20, 65, {31, 6, 8, 5}},  // the comment line
        {{0, 0, 1, 1}, 0, -5, {0, 6, 0, 5}},                   // never below 0
    };
    for (const CharSizeCase& c : cases) {
        DefineWindow(7, c.window.x1, c.window.y1, c.window.x2, c.window.y2);
        Scale(7, 0, 0, 1, 1);
        SelectWindow(7);
        SetWorldCharSize(c.wf, c.hf);
        const graph::UserCharSizeType size = graph::GetUserCharSize();
        EXPECT_EQ(size.multX, c.size.multX) << c.wf;
        EXPECT_EQ(size.divX, c.size.divX);
        EXPECT_EQ(size.multY, c.size.multY) << c.hf;
        EXPECT_EQ(size.divY, c.size.divY);
    }
}

TEST_F(DisplayTest, PlotToDrawsOnlyWithThePenDown) {
    DefineWindow(8, 0, 0, 1, 1);
    // One world unit is one pixel here, and y is flipped: world y 400 is pixel row 479 - 400 = 79.
    Scale(8, 0, 0, 639, 479);
    SelectWindow(8);
    SetDrawColor(graph::White);
    WorldMoveTo(100, 400);
    SetPenDown(false);
    // With the pen up the position still moves, so the next stroke starts at 200 and not at 100.
    WorldPlotTo(200, 400);
    EXPECT_EQ(Pixel(150, 79), 0);
    EXPECT_EQ(graph::GetX(), 200);
    SetPenDown(true);
    WorldPlotTo(300, 400);
    EXPECT_EQ(Pixel(250, 79), graph::White);
}

TEST_F(DisplayTest, OutTextLeavesLeftBottomJustification) {
    DefineWindow(9, 0, 0, 1, 1);
    Scale(9, 0, 0, 10, 10);
    SelectWindow(9);
    // Both settings differ from left and bottom, so a change to either one shows.
    graph::SetTextJustify(graph::CenterText, graph::TopText);
    WorldOutTextHere("A");
    EXPECT_EQ(graph::GetTextSettings().horiz, graph::CenterText);
    WorldOutText("A");
    EXPECT_EQ(graph::GetTextSettings().horiz, graph::LeftText);
    EXPECT_EQ(graph::GetTextSettings().vert, graph::BottomText);
}

TEST(Power, RaisesThroughLogarithms) {
    // The tolerance leaves room for the rounding of a floating-point result.
    EXPECT_NEAR(Power(10, 2), 100, 1e-9);
    EXPECT_NEAR(Power(10, 0), 1, 1e-12);
    EXPECT_NEAR(Power(2, -1), 0.5, 1e-12);
}

}  // namespace
