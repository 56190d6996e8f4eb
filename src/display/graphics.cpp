/*
 * Maps world coordinates of numbered windows to pixels and draws through the graph library.
 * DefineWindow gives a window its pixel rectangle, Scale its world limits, and SelectWindow copies
 * both into the current state and sets the viewport. The primitives go through WorldToDevice,
 * which reads only that current state. InitGraphics has to run before DefineWindow, whose pixel
 * edges come from the screen size, and it also picks the colour table that ColorMap and ColorOn
 * use.
 */
#include "display/graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "display/charts.h"
#include "display/toolkit.h"
#include "graph/graph.h"
#include "platform/dos.h"
#include "platform/host.h"

namespace display {
namespace {

// A copy of the selected window's numbers, not a reference: edits made through EditWorldWindow
// reach the drawing only at the next SelectWindow.
struct CurrentState {
    int window = 0;
    double xmin = 0, xmax = 1, ymin = 0, ymax = 1;
    double ndcWidth = 1, ndcHeight = 1;
    bool clip = true;
};

std::array<WorldWindow, kWindowCount> windows;
CurrentState current;
bool monoDisplay = false;
// Read by WorldPlotTo alone; the other primitives ignore it.
bool penDown = false;

using ColorTable = std::array<std::uint8_t, 16>;
constexpr ColorTable kColorIdentity = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// Two colours only: what is bright on a colour display goes white, what is dark goes
// black. Lit lamps (cyan, green, red) are white, dark lamps (dark gray) and the panels
// (magenta) black; a chart's data area (blue) is white with a black curve (yellow). Text
// that would vanish on its background is drawn in the other colour (ColorOn).
constexpr ColorTable kColorMono = {0, 15, 15, 15, 15, 0, 15, 15, 0, 0, 15, 15, 15, 15, 0, 15};
ColorTable colorMap = kColorIdentity;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int RoundHalfAway(double value) { return static_cast<int>(std::lround(value)); }

// The library takes 16-bit pixel values; far points stay far with their own sign.
int ToDevice(double value) {
    // NaN has to be caught first, since clamp would let it through and converting it to int is
    // undefined. Infinities end up at 32000 or -32000. The cast drops the fraction, unlike
    // RoundHalfAway.
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(value, -32000.0, 32000.0));
}

std::string Bracketed(int n) { return "[" + std::to_string(n) + "]"; }

bool IsMonochrome(int driver) {
    return driver == graph::HercMono || driver == graph::MCGA || driver == graph::EGAMono;
}

}  // namespace

// Resets this module's state and that of the meter and the widgets; it does not touch the graphics
// library, so the colour table stays that of a colour display until InitGraphics has detected the
// driver.
void InitDisplay() {
    windows = {};
    current = {};
    monoDisplay = false;
    colorMap = kColorIdentity;
    penDown = false;
    SetMeterMode(false);
    ResetMeterValues();
    ResetWidgetMemory();
}

void InitGraphics() {
    const std::string driverDirectory = platform::dos::GetEnv("INICPATH");
    current.window = 0;
    current.clip = true;
    int driver = graph::Detect, mode = 0;
    // Detection comes first because the driver number decides the colour table; the same driver
    // and mode then go to InitGraph.
    graph::DetectGraph(driver, mode);
    monoDisplay = IsMonochrome(driver);
    colorMap = monoDisplay ? kColorMono : kColorIdentity;

    // The library looks in that directory and then in the current one.
    graph::InitGraph(driver, mode, driverDirectory);
    if (const int result = graph::GraphResult(); result != graph::grOk) {
        // FailGraphics ends the program, so the second call below is reached only where the screen
        // closes with the program.
        const std::string message = graph::GraphErrorMsg(result);
        constexpr std::string_view kFirst = "Napaka pri inicializaciji grafike ", kSecond = "Poglej  path  do  *.BGI";
        if (!platform::TheHost().screenClosesWithProgram)
            FailGraphics({kFirst, kSecond, message}, ClearScreen::Yes, AwaitEnter::No);
        // The window waits for a key before it closes over the message: say which, and what
        // mends it. The start puts a missing or damaged driver back in C:\DRONVIK, not in
        // a folder of the user's own.
        FailGraphics({kFirst, kSecond, message,
                      driverDirectory.empty() ? "Okno zapre katerakoli tipka; ob novem zagonu program gonilnik obnovi."
                                              : "Okno zapre katerakoli tipka; popravi INICPATH ali ga odstrani."},
                     ClearScreen::Yes, AwaitEnter::No);
    }
}

void DefineWindow(int n, double x1, double y1, double x2, double y2) {
    // The corners may come in any order; the clamping below relies on x1 and y1 being the smaller
    // ones.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Only upper edges are clamped at 1 and lower edges at 0.
    y2 = std::min(y2, 1.0);
    y1 = std::max(y1, 0.0);
    x2 = std::min(x2, 1.0);
    x1 = std::max(x1, 0.0);
    // This also stops windows wholly off the screen: x from 1.2 to 1.5 is clamped to 1.2 and 1.0,
    // a negative width.
    if (x2 - x1 < 0.01 || y2 - y1 < 0.01) {
        const std::string first = "NAPAKA PRI VPISU VREDNOSTI ZA VELIKOST OKNA" + Bracketed(n);
        FailGraphics({first, "NDC koordinate so v obmocju  [ 0 < ? < 1 ]"}, ClearScreen::Yes,
                     AwaitEnter::Yes);
    }
    const double maxX = graph::GetMaxX(), maxY = graph::GetMaxY();
    WorldWindow& window = windows[n];
    window.NdcX1 = x1;
    window.NdcX2 = x2;
    window.NdcY1 = y1;
    window.NdcY2 = y2;
    window.PixLeft = RoundHalfAway(maxX * x1);
    window.PixRight = RoundHalfAway(maxX * x2);
    // Pixel rows count downwards while y counts up, so the upper edge y2 gives the top. With maxY
    // 479, y from 0.5 to 1 gives rows 240 to 0.
    window.PixTop = RoundHalfAway(maxY - maxY * y2);
    window.PixBottom = RoundHalfAway(maxY - maxY * y1);
    window.NdcWidth = x2 - x1;
    window.NdcHeight = y2 - y1;
}

void Scale(int n, double x1, double y1, double x2, double y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // The least span of 0.5 keeps the divisions in WorldToDevice and HorizontalScale away from
    // zero; a span of exactly 0.5 passes.
    if (std::abs(x2 - x1) < 0.5 || std::abs(y2 - y1) < 0.5) {
        const std::string first = "NAPAKA PRI VPISU DIMENZIJ PROBLEMA V SCALE" + Bracketed(n);
        FailGraphics(
            {first, "Dimenzije , ki se uporabjajo v dolocenem oknu so lahko ",
             "v obsegu    [ -32767 < ? < 32767 ]", "in  Xmin - Xmax > 0.5  ter  Ymin - Ymax > 0.5"},
            ClearScreen::Yes, AwaitEnter::Yes);
    }
    // The current limits change even for another window, until the next SelectWindow.
    current.xmin = x1;
    current.xmax = x2;
    current.ymin = y1;
    current.ymax = y2;
    WorldWindow& window = windows[n];
    window.XMin = x1;
    window.XMax = x2;
    window.YMin = y1;
    window.YMax = y2;
    // Points remembered under the old limits mean nothing under the new ones, so the window starts
    // again as if nothing had been drawn.
    window.PrevX = x1;
    window.PrevY = y1;
    window.HasPrevious = 0;
}

// Needs DefineWindow and Scale to have been called for n if the defaults are not wanted. Changes
// to either made later need another call, except that Scale sets the current limits itself.
void SelectWindow(int n) {
    const WorldWindow& window = windows[n];
    current.window = n;
    current.ndcWidth = window.NdcWidth;
    current.ndcHeight = window.NdcHeight;
    current.xmin = window.XMin;
    current.xmax = window.XMax;
    current.ymin = window.YMin;
    current.ymax = window.YMax;
    graph::SetViewPort(window.PixLeft, window.PixTop, window.PixRight, window.PixBottom,
                       current.clip);
}

void SetWindowClip(bool clip) { current.clip = clip; }

// The result is relative to the window's top left corner, where SetViewPort puts the origin. With
// maxX 639, a window half the screen wide and limits 0 to 10, x = 5 gives 159.75, cut to 159. For
// y the limits are turned over: ymax gives 0 and ymin the full window height. Points outside the
// limits are not cut here; only the viewport's clipping does that.
void WorldToDevice(double x, double y, int& px, int& py) {
    const double maxX = graph::GetMaxX(), maxY = graph::GetMaxY();
    const double fx = (x - current.xmin) * maxX * current.ndcWidth / (current.xmax - current.xmin);
    const double fy =
        (maxY - (y - current.ymin) * maxY / (current.ymax - current.ymin)) * current.ndcHeight;
    px = ToDevice(fx);
    py = ToDevice(fy);
}

double HorizontalScale() {
    return current.ndcWidth * graph::GetMaxX() / (current.xmax - current.xmin);
}

void SetDrawColor(int color) { graph::SetColor(color); }

// n indexes the array directly here and in the other window procedures, so it must be from 0 to
// kWindowCount - 1.
const WorldWindow& GetWorldWindow(int n) { return windows[n]; }
WorldWindow& EditWorldWindow(int n) { return windows[n]; }
WorldLimits CurrentWorldLimits() {
    return {current.xmin, current.xmax, current.ymin, current.ymax};
}
int CurrentWindow() { return current.window; }
bool MonoDisplay() { return monoDisplay; }
// The colour must be from 0 to 15, the size of the table.
int ColorMap(int color) { return colorMap[color]; }

int ColorOn(int color, int background) {
    const int ink = ColorMap(color);
    // On a monochrome display colours 3 and 7 both map to 15, so 3 on 7 would vanish and comes out
    // black instead. On a colour display the ink is returned even if it equals the background.
    if (!monoDisplay || ink != ColorMap(background)) return ink;
    return ink == graph::Black ? graph::White : graph::Black;
}

void SetPenDown(bool down) { penDown = down; }

void WorldMoveTo(double x, double y) {
    int px = 0, py = 0;
    WorldToDevice(x, y, px, py);
    graph::MoveTo(px, py);
}

void WorldLineTo(double x, double y) {
    int px = 0, py = 0;
    WorldToDevice(x, y, px, py);
    graph::LineTo(px, py);
}

void WorldPlotTo(double x, double y) {
    if (penDown)
        WorldLineTo(x, y);
    else
        WorldMoveTo(x, y);
}

void WorldLine(double x1, double y1, double x2, double y2) {
    int px1 = 0, py1 = 0, px2 = 0, py2 = 0;
    WorldToDevice(x1, y1, px1, py1);
    WorldToDevice(x2, y2, px2, py2);
    graph::Line(px1, py1, px2, py2);
}

void WorldBar(double x1, double y1, double x2, double y2) {
    int px1 = 0, py1 = 0, px2 = 0, py2 = 0;
    WorldToDevice(x1, y1, px1, py1);
    WorldToDevice(x2, y2, px2, py2);
    // The y axis is turned over, so the corner with the larger world y has the smaller pixel row;
    // sorting gives Bar its left, top, right and bottom whatever order the caller used.
    graph::Bar(std::min(px1, px2), std::min(py1, py2), std::max(px1, px2), std::max(py1, py2));
}

namespace {

int PixelRadius(double r) {
    // Written as a negated comparison so that a NaN radius is refused as well.
    if (!(r >= 0.0001))
        FailGraphics({"NAPAKA PRI PODAJI PARAMETROV ZA KROG"}, ClearScreen::No, AwaitEnter::No);
    // Radii follow the x scale alone, so a circle stays a circle even when the window's y scale
    // differs.
    return RoundHalfAway(r * HorizontalScale());
}

}  // namespace

void WorldCircle(double x, double y, double r) {
    int px = 0, py = 0;
    WorldToDevice(x, y, px, py);
    graph::Circle(px, py, PixelRadius(r));
}

void WorldArc(double x, double y, int startAngle, int endAngle, double r) {
    int px = 0, py = 0;
    WorldToDevice(x, y, px, py);
    graph::Arc(px, py, startAngle, endAngle, PixelRadius(r));
}

void WorldFillCircle(double x, double y, double r) {
    int px = 0, py = 0;
    WorldToDevice(x, y, px, py);
    int xAsp = 0, yAsp = 0;
    graph::GetAspectRatio(xAsp, yAsp);
    const int radius = PixelRadius(r);
    // The vertical radius is corrected for pixels that are not square: radius 100 with an aspect
    // of 8333 to 10000 gives 83 rows.
    graph::FillEllipse(px, py, radius, static_cast<int>(std::lround(static_cast<double>(radius) * xAsp / yAsp)));
}

void WorldOutText(std::string_view text) {
    // This justification stays in force afterwards and so also governs later calls of
    // WorldOutTextHere.
    graph::SetTextJustify(graph::LeftText, graph::BottomText);
    WorldOutTextHere(text);
}

void WorldOutTextHere(std::string_view text) {
    graph::OutTextXY(graph::GetX(), graph::GetY(), text);
}

void WorldOutTextBacked(std::string_view text, int backing) {
    if (monoDisplay) {
        // The fill style is shared library state, so it is saved here and put back after the bar;
        // otherwise the caller's next filled shape would take the backing colour. The bar must
        // come before the text, which it would cover. The backing is used as given, without
        // ColorMap.
        const graph::FillSettingsType fill = graph::GetFillSettings();
        const graph::TextBox box = graph::TextExtent(graph::GetX(), graph::GetY(), text);
        graph::SetFillStyle(graph::SolidFill, backing);
        graph::Bar(box.left, box.top, box.right, box.bottom);
        graph::SetFillStyle(fill.pattern, fill.color);
    }
    WorldOutTextHere(text);
}

// Text is sized by the pixel extent of the selected window, so call this after SelectWindow. With
// maxX 639, a window 320 pixels wide and factor 1, the width ratio is 2 to 6: 1.6 and 6.39, each
// rounded. The clamp keeps the values within 16 unsigned bits.
void SetWorldCharSize(double widthFactor, double heightFactor) {
    const WorldWindow& window = windows[current.window];
    const auto word = [](double value) { return RoundHalfAway(std::clamp(value, 0.0, 65535.0)); };
    const int divX = word(graph::GetMaxX() / 100.0);
    const int divY = word(graph::GetMaxY() / 100.0);
    const int multX = word((window.PixRight - window.PixLeft) * widthFactor / 200);
    const int multY = word((window.PixBottom - window.PixTop) * heightFactor / 200);
    graph::SetUserCharSize(multX, divX, multY, divY);
}

// Goes through the logarithm, so even whole powers may be off in the last digits; compare results
// with a tolerance.
double Power(double x, double y) { return std::exp(y * std::log(x)); }

}  // namespace display
