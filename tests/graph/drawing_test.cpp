/*
 * Checks the drawing calls by reading back the pixels and settings they leave behind. A typical
 * test sets colours, styles or a viewport, draws, and then inspects the frame through Pixel and
 * AnyLit. The drawing calls take viewport-relative coordinates while those two helpers take
 * absolute screen coordinates, so expected positions add the viewport origin wherever one is set.
 * Settings, current position and pixels persist between calls, which is why styles are set before
 * drawing and looped tests clear or refill the frame on each pass.
 */
#include <cmath>
#include <functional>

#include "graph_fixture.h"

namespace graph_testing {
namespace {

using namespace graph;

using DrawingTest = GraphTest;

// Gives the pattern bit for an absolute pixel: the row is y % 8 and the highest bit is the
// leftmost column. Pixel (13, 21) uses row 5 and mask 0x80 >> 5 = 0x04. Coordinates must not be
// negative, since a negative remainder would index outside the pattern.
bool PatternBit(const FillPatternType& pattern, int x, int y) {
    return pattern[static_cast<std::size_t>(y % 8)] & (0x80 >> (x % 8));
}

TEST_F(DrawingTest, EveryFillPatternIsAnchoredToTheScreen) {
    struct Case {
        int style;
        FillPatternType pattern;
    };
    const Case cases[] = {
        {EmptyFill, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {SolidFill, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {LineFill, {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}},
        {LtSlashFill, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
        {SlashFill, {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70}},
        {BkSlashFill, {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1}},
        {LtBkSlashFill, {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B}},
        {HatchFill, {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}},
        {XHatchFill, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
        {InterleaveFill, {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33}},
        {WideDotFill, {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00}},
        {CloseDotFill, {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}},
    };
    // A viewport off the 8-pixel grid shows that the pattern follows the screen.
    SetViewPort(13, 21, 200, 200, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // The frame starts in a third colour, so clear pattern bits must really be painted Black;
        // a fill that skipped them would leave LightBlue.
        host().Frame().Fill(LightBlue);
        SetFillStyle(c.style, Yellow);
        // With the viewport at (13, 21) this covers screen x 13 to 32 and y 21 to 40, more than
        // two repeats of the pattern each way.
        Bar(0, 0, 19, 19);
        for (int y = 21; y < 41; ++y)
            for (int x = 13; x < 33; ++x)
                ASSERT_EQ(Pixel(x, y), PatternBit(c.pattern, x, y) ? Yellow : Black) << x << "," << y;
    }
}

TEST_F(DrawingTest, UserFillPattern) {
    const FillPatternType pattern = {0x81, 0x00, 0xF0, 0x0F, 0x00, 0x00, 0x3C, 0x01};
    // A single call stores the pattern and the colour and also switches the fill style to
    // UserFill.
    SetFillPattern(pattern, Red);
    EXPECT_EQ(GetFillSettings().pattern, UserFill);
    EXPECT_EQ(GetFillPattern(), pattern);
    // Sixteen pixels each way show the 8x8 pattern repeating once in both directions.
    Bar(0, 0, 15, 15);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(Pixel(x, y), PatternBit(pattern, x, y) ? Red : Black);
}

TEST_F(DrawingTest, BarIncludesItsEdgesAndDrawsNoOutline) {
    SetFillStyle(SolidFill, Green);
    // The drawing colour differs from the fill colour, so an outline would turn the corner pixels
    // White.
    SetColor(White);
    Bar(20, 15, 10, 10);  // corners in either order
    EXPECT_EQ(Pixel(10, 10), Green);
    EXPECT_EQ(Pixel(20, 15), Green);
    EXPECT_EQ(Pixel(15, 12), Green);
    // These four strips lie one pixel outside the bar, whose inclusive edges are x 10 to 20 and y
    // 10 to 15.
    EXPECT_FALSE(AnyLit(9, 9, 21, 9));
    EXPECT_FALSE(AnyLit(9, 16, 21, 16));
    EXPECT_FALSE(AnyLit(9, 10, 9, 15));
    EXPECT_FALSE(AnyLit(21, 10, 21, 15));
    EXPECT_EQ(GetX(), 0) << "Bar leaves the current position";
}

// Discarded drawing leaves the screen as it was; the state it sets still holds.
TEST_F(DrawingTest, DiscardedDrawingTouchesNoPixel) {
    SetDrawing(Output::Discarded);
    SetFillStyle(SolidFill, Green);
    SetColor(White);
    Bar(0, 0, 50, 50);
    FillEllipse(100, 100, 20, 20);
    Circle(200, 100, 20);
    Line(0, 60, 300, 60);
    PutPixel(5, 70, Red);
    OutTextXY(10, 80, "KONEC");
    MoveTo(7, 9);
    OutText("X");
    ClearDevice();
    SetDrawing(Output::Shown);
    // The rectangle takes in the shapes above: the circle, for instance, ends at x = 220 and y =
    // 120.
    EXPECT_FALSE(AnyLit(0, 0, 320, 120));
    EXPECT_EQ(GetColor(), White);
    // This bar uses the fill style that was set while output was discarded.
    Bar(0, 0, 1, 1);
    EXPECT_EQ(Pixel(1, 1), Green);
}

TEST_F(DrawingTest, ViewportEdgesAreIncludedInClipping) {
    SetFillStyle(SolidFill, White);
    SetViewPort(100, 100, 199, 149, true);
    // The bar overshoots the viewport on each side, so the edges seen below come from clipping and
    // not from the bar's own size.
    Bar(-50, -50, 500, 500);
    EXPECT_EQ(Pixel(100, 100), White);
    EXPECT_EQ(Pixel(199, 149), White);
    EXPECT_FALSE(AnyLit(99, 99, 200, 99));
    EXPECT_FALSE(AnyLit(99, 150, 200, 150));
    EXPECT_FALSE(AnyLit(99, 100, 99, 149));
    EXPECT_FALSE(AnyLit(200, 100, 200, 149));

    ClearDevice();
    SetColor(Yellow);
    // Row 20 of the viewport is screen row 120, and the line runs far past both sides.
    Line(-1000, 20, 1000, 20);
    // The circle's centre is screen (150, 125). The viewport corners are about 56 pixels from it,
    // less than the radius of 80, so the whole outline falls outside and must be clipped away.
    Circle(50, 25, 80);
    EXPECT_EQ(Pixel(100, 120), Yellow);
    EXPECT_EQ(Pixel(199, 120), Yellow);
    EXPECT_FALSE(AnyLit(0, 0, 639, 99));
    EXPECT_FALSE(AnyLit(200, 0, 639, 479));
    EXPECT_FALSE(AnyLit(0, 100, 99, 479));

    // Without clipping the same coordinates reach past the viewport.
    SetViewPort(100, 100, 199, 149, false);
    // On screen this runs from x = 90 to 220 on row 160, which is also below the viewport's bottom
    // edge at 149.
    Line(-10, 60, 120, 60);
    EXPECT_EQ(Pixel(90, 160), Yellow);
    EXPECT_EQ(Pixel(220, 160), Yellow);
}

TEST_F(DrawingTest, ClearViewPortUsesBackgroundAndHomesThePosition) {
    // On a White screen the cleared area stands out, and the neighbouring pixels show that
    // clearing stops at the viewport even with clipping off.
    host().Frame().Fill(White);
    SetViewPort(10, 10, 19, 19, false);
    // Moves off the origin first, so that the return to (0, 0) can be seen.
    MoveTo(5, 5);
    ClearViewPort();
    EXPECT_EQ(Pixel(10, 10), Black);
    EXPECT_EQ(Pixel(19, 19), Black);
    EXPECT_EQ(Pixel(9, 10), White);
    EXPECT_EQ(Pixel(20, 19), White);
    EXPECT_EQ(GetX(), 0);
    EXPECT_EQ(GetY(), 0);
}

TEST_F(DrawingTest, LineStylesRestartAtEachLine) {
    struct Case {
        int style;
        std::uint16_t pattern;
    };
    const Case cases[] = {
        {SolidLn, 0xFFFF}, {DottedLn, 0xCCCC}, {CenterLn, 0xFC78}, {DashedLn, 0xF8F8}, {UserBitLn, 0x3A51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        ClearDevice();
        // The custom pattern is passed with each style, but only UserBitLn may take it up; the
        // others must report their own.
        SetLineStyle(c.style, 0x3A51, NormWidth);
        EXPECT_EQ(GetLineSettings().pattern, c.pattern);
        // Starting off the 16-pixel grid, and drawn backwards for the second line.
        Line(5, 10, 45, 10);
        Line(45, 12, 5, 12);
        for (int i = 0; i <= 40; ++i) {
            // The pattern is read from its highest bit and starts again after 16 pixels. For i =
            // 18 the mask is 0x8000 >> 2 = 0x2000, which is clear in 0xCCCC, so a dotted line is
            // Black there. The second line counts from 45 downward because its pattern starts at
            // the first end point given.
            const int expected = (c.pattern & (0x8000 >> (i % 16))) ? White : Black;
            ASSERT_EQ(Pixel(5 + i, 10), expected) << i;
            ASSERT_EQ(Pixel(45 - i, 12), expected) << i;
        }
    }
}

TEST_F(DrawingTest, ThickLinesAreThreePixelsAcrossTheMinorAxis) {
    SetLineStyle(SolidLn, 0, ThickWidth);
    Line(10, 50, 60, 50);
    Line(100, 10, 100, 60);
    Line(200, 100, 240, 120);  // mostly horizontal: thickened vertically
    // Both ends and the middle are sampled: one extra pixel on each side of the line, and nothing
    // at a distance of two.
    for (int x : {10, 35, 60}) {
        EXPECT_EQ(Pixel(x, 49), White);
        EXPECT_EQ(Pixel(x, 51), White);
        EXPECT_EQ(Pixel(x, 48), Black);
        EXPECT_EQ(Pixel(x, 52), Black);
    }
    for (int y : {10, 35, 60}) {
        EXPECT_EQ(Pixel(99, y), White);
        EXPECT_EQ(Pixel(101, y), White);
        EXPECT_EQ(Pixel(98, y), Black);
        EXPECT_EQ(Pixel(102, y), Black);
    }
    EXPECT_EQ(Pixel(200, 99), White);
    EXPECT_EQ(Pixel(200, 101), White);
    // The thickening adds nothing beyond the end point along the major axis.
    EXPECT_EQ(Pixel(199, 100), Black);
}

TEST_F(DrawingTest, CirclePixelsLieOnTheRadius) {
    const int cx = 320, cy = 240;
    // With a radius of 200 the scan below covers rows 38 to 442, so it still fits on the 480-row
    // screen.
    for (int radius : {1, 7, 50, 200}) {
        SCOPED_TRACE(radius);
        ClearDevice();
        Circle(cx, cy, radius);
        for (const auto& [x, y] : {std::pair{cx + radius, cy}, {cx - radius, cy}, {cx, cy - radius}, {cx, cy + radius}})
            EXPECT_EQ(Pixel(x, y), White) << x << "," << y;
        // The scan goes two pixels beyond the circle, so stray pixels just outside are found as
        // well as those inside.
        for (int y = cy - radius - 2; y <= cy + radius + 2; ++y)
            for (int x = cx - radius - 2; x <= cx + radius + 2; ++x)
                if (Pixel(x, y) != 0) {
                    // A lit pixel may miss the true circle by less than three quarters of a pixel,
                    // which allows for rounding to the grid but not for a doubled outline.
                    ASSERT_LT(std::abs(std::hypot(x - cx, y - cy) - radius), 0.75) << x << "," << y;
                }
        // A closed outline meets every column in its upper and its lower half.
        for (int x = cx - radius; x <= cx + radius; ++x) {
            EXPECT_TRUE(AnyLit(x, cy - radius, x, cy)) << x;
            EXPECT_TRUE(AnyLit(x, cy, x, cy + radius)) << x;
        }
    }
}

TEST_F(DrawingTest, FillEllipseFillsInsideItsOutline) {
    SetFillStyle(SolidFill, Red);
    SetColor(Yellow);
    // The interior takes the fill colour and the outline the drawing colour. The point (119, 108)
    // lies outside because (19/20)² + (8/10)² is about 1.54, which is more than 1.
    FillEllipse(100, 100, 20, 10);
    EXPECT_EQ(Pixel(100, 100), Red);
    EXPECT_EQ(Pixel(118, 100), Red);
    EXPECT_EQ(Pixel(120, 100), Yellow);  // the outline
    EXPECT_EQ(Pixel(100, 110), Yellow);
    EXPECT_EQ(Pixel(100, 112), Black);
    EXPECT_EQ(Pixel(119, 108), Black);   // outside, near the corner of its box
    // A negative radius is refused with an error code.
    FillEllipse(100, 100, -1, 5);
    EXPECT_EQ(GraphResult(), grError);
}

TEST_F(DrawingTest, ThickCircleCoversThreeRadii) {
    SetLineStyle(DottedLn, 0, ThickWidth);  // the style does not apply to circles
    // A thick circle is drawn at radii 19, 20 and 21, so on the centre row x = 119 to 121 is lit
    // while 118 and 122 stay dark.
    Circle(100, 100, 20);
    for (int x : {119, 120, 121}) EXPECT_EQ(Pixel(x, 100), White) << x;
    EXPECT_EQ(Pixel(118, 100), Black);
    EXPECT_EQ(Pixel(122, 100), Black);
    EXPECT_EQ(Pixel(100, 80), White);
    EXPECT_EQ(Pixel(100, 81), White);
}

// Angle 0 is at the right and 90 at the top, which is the smaller y on screen. Both end points are
// drawn. A start greater than the end runs through 0, so 270 to 90 lights bottom, right and top,
// and -90 to 0 equals 270 to 360.
TEST_F(DrawingTest, ArcsRunCounterClockwiseFromThreeOClock) {
    const int cx = 300, cy = 200, r = 40;
    struct Case {
        int start, end;
        bool right, top, left, bottom;  // which of the four axis points are drawn
    };
    const Case cases[] = {
        {0, 90, true, true, false, false},     {90, 180, false, true, true, false},
        {180, 270, false, false, true, true},  {270, 360, true, false, false, true},
        {270, 90, true, true, false, true},    {0, 360, true, true, true, true},
        {-90, 0, true, false, false, true},    {45, 135, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
        ClearDevice();
        Arc(cx, cy, c.start, c.end, r);
        EXPECT_EQ(Pixel(cx + r, cy) != 0, c.right);
        EXPECT_EQ(Pixel(cx, cy - r) != 0, c.top);
        EXPECT_EQ(Pixel(cx - r, cy) != 0, c.left);
        EXPECT_EQ(Pixel(cx, cy + r) != 0, c.bottom);
    }
    // The 45-degree end point of a 45..135 arc.
    const int d = static_cast<int>(std::lround(r / std::sqrt(2.0)));
    EXPECT_TRUE(AnyLit(cx + d - 1, cy - d - 1, cx + d + 1, cy - d + 1));
    EXPECT_TRUE(AnyLit(cx - d - 1, cy - d - 1, cx - d + 1, cy - d + 1));
    // This area lies below and to the right of the 45-degree end, where the arc would show if it
    // ran on towards 0 degrees.
    EXPECT_FALSE(AnyLit(cx + d + 2, cy - d + 2, cx + r + 2, cy + r + 2));
}

TEST_F(DrawingTest, CurrentPositionRules) {
    SetViewPort(50, 60, 300, 300, true);
    MoveTo(10, 20);
    LineTo(30, 20);
    EXPECT_EQ(Pixel(50 + 30, 60 + 20), White) << "coordinates are viewport-relative";
    EXPECT_EQ(GetX(), 30);
    LineRel(0, 15);
    EXPECT_EQ(GetY(), 35);
    // The relative move starts where LineRel ended, at (30, 35), and so arrives at (25, 40).
    MoveRel(-5, 5);
    EXPECT_EQ(GetX(), 25);
    EXPECT_EQ(GetY(), 40);
    Line(0, 0, 100, 100);
    Rectangle(1, 1, 9, 9);
    // The diagonal line above also passes through (3, 3), so the dot has to be drawn after it to
    // be read back as Red.
    PutPixel(3, 3, Red);
    EXPECT_EQ(GetX(), 25) << "Line, Rectangle and PutPixel leave the position";
    EXPECT_EQ(GetY(), 40);
    EXPECT_EQ(GetPixel(3, 3), Red);
    SetViewPort(0, 0, 100, 100, true);
    EXPECT_EQ(GetX(), 0) << "a new viewport homes the position";
    EXPECT_EQ(GetY(), 0);
    // Leaves the origin again, because the viewport change has already homed the position and
    // ClearDevice has to do so itself.
    MoveTo(7, 7);
    ClearDevice();
    EXPECT_EQ(GetX(), 0);
}

TEST_F(DrawingTest, BadArgumentsFailAndKeepTheSetting) {
    // These settings mostly differ from the defaults, so a refused call that reset them would be
    // noticed as much as one that stored its bad value.
    SetViewPort(10, 10, 100, 100, true);
    SetColor(Cyan);
    SetFillStyle(HatchFill, Red);
    SetLineStyle(DashedLn, 0, ThickWidth);
    SetTextJustify(CenterText, BottomText);
    // Flattening the settings into one vector of integers lets a single comparison cover them all.
    const auto snapshot = [] {
        const ViewPortType vp = GetViewSettings();
        const FillSettingsType fill = GetFillSettings();
        const LineSettingsType line = GetLineSettings();
        const TextSettingsType text = GetTextSettings();
        return std::vector<int>{vp.x1, vp.y1, vp.x2, vp.y2, vp.clip, GetColor(), GetBkColor(), fill.pattern,
                                fill.color, line.lineStyle, line.pattern, line.thickness, text.font,
                                text.direction, text.charSize, text.horiz, text.vert};
    };
    const std::vector<int> before = snapshot();
    struct Case {
        const char* name;
        std::function<void()> call;
        int expected;
    };
    // Many of the values lie just past the allowed range, such as x 640 on a 640-pixel screen,
    // colour 16 or palette colour 64. UserFill is refused here because it is chosen through
    // SetFillPattern. A known font that cannot be found and an unknown font number give different
    // codes.
    const Case cases[] = {
        {"viewport reversed", [] { SetViewPort(50, 50, 40, 60, true); }, grError},
        {"viewport off screen", [] { SetViewPort(0, 0, 640, 479, true); }, grError},
        {"viewport negative", [] { SetViewPort(-1, 0, 10, 10, true); }, grError},
        {"colour", [] { SetColor(16); }, grError},
        {"background", [] { SetBkColor(-1); }, grError},
        {"fill style", [] { SetFillStyle(13, Red); }, grError},
        {"fill style user", [] { SetFillStyle(UserFill, Red); }, grError},
        {"fill colour", [] { SetFillStyle(SolidFill, 20); }, grError},
        {"line style", [] { SetLineStyle(5, 0, NormWidth); }, grError},
        {"line width", [] { SetLineStyle(SolidLn, 0, 2); }, grError},
        {"justify horizontal", [] { SetTextJustify(3, TopText); }, grError},
        {"justify vertical", [] { SetTextJustify(LeftText, -1); }, grError},
        {"text direction", [] { SetTextStyle(DefaultFont, 2, 1); }, grError},
        {"char size", [] { SetTextStyle(DefaultFont, HorizDir, 11); }, grError},
        {"stroked font", [] { SetTextStyle(TriplexFont, HorizDir, 1); }, grFontNotFound},
        {"font number", [] { SetTextStyle(12, HorizDir, 1); }, grInvalidFontNum},
        {"user char size", [] { SetUserCharSize(1, 0, 1, 1); }, grError},
        {"palette entry", [] { SetPalette(16, 1); }, grError},
        {"palette colour", [] { SetPalette(1, 64); }, grError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        // Reading the result also clears it, so each row starts without an error left from the one
        // before.
        EXPECT_EQ(GraphResult(), c.expected);
        EXPECT_EQ(snapshot(), before);
    }
}

// The fixture has only run InitGraph, so these are the settings a program finds before its first
// call.
TEST_F(DrawingTest, DefaultsAfterInitGraph) {
    const ViewPortType vp = GetViewSettings();
    EXPECT_EQ(vp.x2, 639);
    EXPECT_EQ(vp.y2, 479);
    EXPECT_TRUE(vp.clip);
    EXPECT_EQ(GetColor(), White);
    EXPECT_EQ(GetBkColor(), Black);
    EXPECT_EQ(GetFillSettings().pattern, SolidFill);
    EXPECT_EQ(GetFillSettings().color, White);
    EXPECT_EQ(GetLineSettings().lineStyle, SolidLn);
    EXPECT_EQ(GetLineSettings().thickness, NormWidth);
    EXPECT_EQ(GetTextSettings().horiz, LeftText);
    EXPECT_EQ(GetTextSettings().vert, TopText);
    EXPECT_EQ(GetTextSettings().charSize, 1);
}

TEST_F(DrawingTest, PaletteChangesTheShownColour) {
    SetPalette(Blue, 4);  // EGA register 4 is red
    EXPECT_EQ(GetPalette().colors[Blue], 4);
    EXPECT_EQ(host().Frame().palette[Blue], (platform::Rgb{0xAA, 0x00, 0x00}));
    // The background colour is shown by changing palette entry 0, so pixels of index 0 change
    // colour without being redrawn.
    SetBkColor(Brown);
    EXPECT_EQ(host().Frame().palette[0], (platform::Rgb{0xAA, 0x55, 0x00}));
    // Must undo both changes, the one to the Blue entry and the one to the background.
    GraphDefaults();
    EXPECT_EQ(host().Frame().palette, platform::kDefaultPalette);
}

}  // namespace
}  // namespace graph_testing
