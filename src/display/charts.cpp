/*
 * Draws framed x-y charts into numbered windows and plots running time graphs in them. DrawChart
 * sets the order: the frame reads the world limits and shrinks the window to its data area, then
 * titles, axes, exponents and ticks are placed from those limits. The steps, exponents and
 * placements go into chartRecords, from which PlotTimeGraph redraws the ticks when a graph starts
 * again at the left, so InitTimeGraph has to come first. The tick arithmetic sits in functions
 * that draw nothing.
 */
#include "display/charts.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "display/graphics.h"
#include "display/meter.h"
#include "display/toolkit.h"
#include "graph/graph.h"

namespace display {
namespace {

std::array<ChartRecord, kWindowCount> chartRecords;
// The time each time graph shows at its left edge: a graph that runs past its right edge
// starts its axis again there, whatever clock it is fed.
std::array<double, kWindowCount> timeOrigins{};
// Lasts for one chart at most: DrawXTicks clears it at its end, so it must be set again before
// each meter is drawn.
bool meterMode = false;

int Yellow() { return ColorMap(graph::Yellow); }
// What lies in the margin around the data area (axis names, tick labels, arrow heads) is
// drawn on the frame, which a monochrome display shows in the data area's opposite.
int FrameYellow() { return ColorOn(graph::Yellow, graph::Magenta); }

// Number of characters of the whole part of |v| in decimal.
int Digits(double v) {
    double whole = std::trunc(std::abs(v));
    int digits = 1;
    // The largest double has 309 digits, so the cap of 400 stops the loop only for infinity, which
    // division by ten leaves unchanged.
    for (; whole >= 10 && digits < 400; whole /= 10) ++digits;
    return digits;
}

constexpr int kMaxTicksPerPass = 1000;

void MoveBy(int dx, int dy) { graph::MoveTo(graph::GetX() + dx, graph::GetY() + dy); }

}  // namespace

// Steps outward from the origin while a tick is no farther from zero than the limit. Around zero
// it makes two passes: step 2 over -5..5 gives 2, 4, then -2, -4. Below zero it walks down from
// the maximum: step 2 over -10..-2 gives -4, -6, -8, -10, each with step -2, so the half tick of
// -4 lies at -3. With TickBase::Marked each pass begins with the origin itself, so around zero it
// is listed twice, with opposite steps.
std::vector<Tick> TickPositions(double step, double min, double max, int placement, TickBase base) {
    std::vector<Tick> ticks;
    // A narrow range can round to a step of 0, which would put a thousand ticks on one spot; such
    // an axis gets none.
    if (!std::isfinite(step) || step == 0) return ticks;
    double origin = 0, limit = max;
    int passes = 1;
    switch (placement) {
        case FromZero: break;
        case AroundZero: passes = 2; break;
        case FromMinimum: origin = min; break;
        case FromMaximum:
            origin = max;
            step = -step;
            limit = min;
            break;
        default: return ticks;
    }
    for (int pass = 0; pass < passes; ++pass) {
        if (base == TickBase::Marked) ticks.push_back({origin, step});
        // The cap keeps a range the program never passes (infinite limits) from hanging.
        for (int i = 1; i <= kMaxTicksPerPass && std::abs(origin + i * step) <= std::abs(limit);
             ++i)
            ticks.push_back({origin + i * step, step});
        step = -step;
        limit = min;
    }
    return ticks;
}

// Splits the range into about k steps and rounds them to keep labels short. Up to a range of 10
// the step gets one decimal: 10 over 4 gives 2.5. Beyond that it keeps one leading digit: 250 over
// 4 is 62.5, rounded to 63, then with f = 10 to 60. A range of 0.1 over 4 gives 0, hence no ticks.
double TickStep(double min, double max, int k) {
    const double d = std::abs(max - min);
    if (d <= 10) return std::round(10 * d / k) / 10;
    const double q = std::round(d / k);
    const double f = Power(10, Digits(q) - 1);
    return std::round(q / f) * f;
}

// Leaves two digits before the point in the largest label: 0..2500 has four digits, so the
// exponent is 2 and the end reads 25.0. An end at exactly 100 already gives 1.
int AxisExponent(double min, double max) {
    if (min > -100 && max < 100) return 0;
    return std::max(Digits(min), Digits(max)) - 2;
}

// The start value comes back only when min < 0 <= max; DrawChart passes AroundZero for it.
int PlacementOf(double min, double max, int start) {
    if (min == 0) return FromZero;
    if (min > 0) return FromMinimum;
    if (max < 0) return FromMaximum;
    return start;
}

double AxisOrigin(int placement, double min, double max) {
    if (placement == FromMinimum) return min;
    if (placement == FromMaximum) return max;
    return 0;
}

std::string TickLabel(double value, double exponent) {
    char text[64];
    // + 0.0 turns a negative zero into "0.0".
    std::snprintf(text, sizeof text, "%3.1f", value / exponent + 0.0);
    return text;
}

// One side must exceed 0.74 and the other 0.34: 0.8 by 0.4 is large, 0.7 by 0.7 is not.
bool IsLargeChart(double ndcWidth, double ndcHeight) {
    return (ndcWidth > 0.74 && ndcHeight > 0.34) || (ndcHeight > 0.74 && ndcWidth > 0.34);
}

const ChartRecord& GetChartRecord(int n) { return chartRecords[n]; }
bool MeterMode() { return meterMode; }
void SetMeterMode(bool on) { meterMode = on; }

void DrawChart(int n, int k, std::string_view xLabel, std::string_view yLabel,
               std::string_view title, AxesDrawing axes, YTicks yTicks) {
    SelectWindow(n);
    SetWorldCharSize(5, 4);
    // Titles, axis names and tick labels lie outside the data area, so clipping stays off until
    // the chart is complete.
    SetWindowClip(false);
    double margin = 0.12;
    if (IsLargeChart(GetWorldWindow(n).NdcWidth, GetWorldWindow(n).NdcHeight)) {
        graph::SetUserCharSize(1, 1, 1, 1);
        margin = 0.1;
    }
    graph::ClearViewPort();
    int xp = AroundZero, yp = AroundZero;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    DrawChartFrame(margin, xp, yp, xmin, xmax, ymin, ymax);
    DrawChartTitles(xp, yp, xLabel, yLabel, title, xmin, xmax, ymin, ymax);
    axes(xp, yp, margin, xmin, xmax, ymin, ymax);
    // ChooseAxisExponents writes these only for an axis that needs a power of ten, so they must
    // start at 1, which leaves the labels undivided.
    double xExp = 1, yExp = 1;
    ChooseAxisExponents(xp, yp, xmin, xmax, ymin, ymax, xExp, yExp);
    double xStep = 0, yStep = 0;
    ChooseTickSteps(xmin, xmax, ymin, ymax, k, xStep, yStep);
    // Kept under the window's number for PlotTimeGraph, which is given neither k nor the
    // placements.
    chartRecords[n] = {
        xStep, yStep, xExp, yExp, static_cast<std::uint8_t>(xp), static_cast<std::uint8_t>(yp)};
    DrawXTicks(xStep, xmin, xmax, ymin, ymax, xExp, xp, yp);
    if (yTicks == YTicks::Yes) DrawYTicks(yStep, xmin, xmax, ymin, ymax, yExp, xp, yp);
    SetWindowClip(true);
}

void InitTimeGraph(int n, int k, std::string_view xLabel, std::string_view yLabel,
                   std::string_view title) {
    DrawChart(n, k, xLabel, yLabel, title, DrawChartAxes, YTicks::Yes);
    // An origin left by an earlier graph in this window would shift the new one's points.
    timeOrigins[n] = 0;
}

void DrawChartFrame(double margin, int& xp, int& yp, double& xmin, double& xmax, double& ymin,
                    double& ymax) {
    const int savedColor = graph::GetColor();
    SetDrawColor(Yellow());
    const WorldLimits limits = CurrentWorldLimits();
    xmin = limits.xmin;
    xmax = limits.xmax;
    ymin = limits.ymin;
    ymax = limits.ymax;
    graph::SetFillStyle(MonoDisplay() ? graph::InterleaveFill : graph::SolidFill,
                        ColorMap(graph::Magenta));
    WorldBar(xmin, ymin, xmax, ymax);
    // Light top and left edges, dark bottom and right ones.
    graph::SetLineStyle(graph::SolidLn, 1, graph::ThickWidth);
    WorldMoveTo(xmax, ymax);
    SetDrawColor(ColorMap(graph::White));
    WorldLineTo(xmin, ymax);
    WorldLineTo(xmin, ymin);
    SetDrawColor(ColorMap(graph::Black));
    WorldLineTo(xmax, ymin);
    WorldLineTo(xmax, ymax);
    graph::SetLineStyle(graph::SolidLn, 1, graph::NormWidth);
    // xp and yp come in as the placement for a range around zero and go out as the one that
    // applies.
    xp = PlacementOf(xmin, xmax, xp);
    yp = PlacementOf(ymin, ymax, yp);

    // The window becomes its data area, with twice the margin on top for the title box.
    const int n = CurrentWindow();
    const WorldWindow& window = GetWorldWindow(n);
    const double w = window.NdcWidth, h = window.NdcHeight;
    // With a margin of 0.1, a window over 0..1 becomes 0.1..0.9 across and 0.1..0.8 up. The margin
    // is taken from the window as it stands, so drawing a chart again without defining the window
    // anew shrinks it once more.
    DefineWindow(n, window.NdcX1 + w * margin, window.NdcY1 + h * margin, window.NdcX2 - w * margin,
                 window.NdcY2 - 2 * h * margin);
    SelectWindow(n);
    SetDrawColor(savedColor);
    graph::SetFillStyle(graph::SolidFill, ColorMap(graph::Blue));
    WorldBar(xmin, ymin, xmax, ymax);
    graph::SetFillStyle(graph::SolidFill, Yellow());
}

void DrawChartTitles(int xp, int yp, std::string_view xLabel, std::string_view yLabel,
                     std::string_view title, double xmin, double xmax, double ymin, double ymax) {
    SavedColor saved;
    const double dx = xmax - xmin, dy = ymax - ymin;
    const double xo = AxisOrigin(xp, xmin, xmax), yo = AxisOrigin(yp, ymin, ymax);
    // The box is placed in fractions of the data range, beyond its limits: for y from 0 to 100 it
    // spans 116 to 130.
    const double boxLeft = xmin - 0.12 * dx, boxRight = xmax + 0.12 * dx;
    const double boxBottom = ymax + 0.16 * dy, boxTop = ymax + 0.30 * dy;
    graph::SetFillStyle(graph::SolidFill, ColorMap(graph::LightCyan));
    WorldBar(boxLeft, boxBottom, boxRight, boxTop);
    graph::SetFillStyle(graph::SolidFill, Yellow());
    WorldMoveTo(boxLeft, boxBottom);
    SetDrawColor(ColorMap(graph::Black));
    WorldLineTo(boxRight, boxBottom);
    WorldLineTo(boxRight, boxTop);
    SetDrawColor(ColorMap(graph::White));
    WorldLineTo(boxLeft, boxTop);
    WorldLineTo(boxLeft, boxBottom);

    SetDrawColor(ColorMap(graph::Black));
    WorldMoveTo(xmin - 0.1 * dx, ymax + 0.2 * dy);
    graph::SetTextJustify(graph::LeftText, graph::BottomText);
    WorldOutTextBacked(title, ColorMap(graph::LightCyan));

    SetDrawColor(FrameYellow());
    const std::string xName = " " + std::string(xLabel);
    if (MeterMode()) {
        graph::SetTextJustify(graph::RightText, graph::BottomText);
        WorldMoveTo(xmax + 0.1 * dx, yo + 0.675 * dy);
        MoveBy(-1, 3);
    } else {
        graph::SetTextJustify(graph::RightText, graph::TopText);
        WorldMoveTo(xmax + 0.1 * dx, yo);
        MoveBy(5, 3);
    }
    WorldOutTextHere(xName);
    graph::SetTextJustify(graph::LeftText, graph::TopText);
    WorldMoveTo(xo, ymax + 0.13 * dy);
    MoveBy(2, 0);
    WorldOutTextHere(" " + std::string(yLabel));
}

void DrawChartAxes(int xp, int yp, double margin, double xmin, double xmax, double ymin,
                   double ymax) {
    SavedColor saved;
    SetDrawColor(FrameYellow());
    const double dx = xmax - xmin, dy = ymax - ymin;
    const double xo = AxisOrigin(xp, xmin, xmax), yo = AxisOrigin(yp, ymin, ymax);
    const double xEnd = xmax + margin * dx, yEnd = ymax + margin * dy;
    WorldMoveTo(xmin, yo);
    WorldLineTo(xEnd, yo);
    // Arrow heads are measured in pixels from the axis end, so their size does not follow the
    // world scale. LineTo moves the current position, so the second stroke has to go back to the
    // end first.
    graph::LineTo(graph::GetX() - 9, graph::GetY() + 2);
    WorldMoveTo(xEnd, yo);
    graph::LineTo(graph::GetX() - 9, graph::GetY() - 2);
    WorldMoveTo(xo, ymin);
    WorldLineTo(xo, yEnd);
    graph::LineTo(graph::GetX() + 3, graph::GetY() + 7);
    WorldMoveTo(xo, yEnd);
    graph::LineTo(graph::GetX() - 3, graph::GetY() + 7);
}

void ChooseAxisExponents(int xp, int yp, double xmin, double xmax, double ymin, double ymax,
                         double& xExp, double& yExp) {
    SavedColor saved;
    SetDrawColor(FrameYellow());
    const double dx = xmax - xmin, dy = ymax - ymin;
    const double xo = AxisOrigin(xp, xmin, xmax), yo = AxisOrigin(yp, ymin, ymax);
    // A maximum of 2500 sets xExp to 100 and writes E+2 near the axis end, the factor by which the
    // tick labels are to be multiplied.
    if (const int e = AxisExponent(xmin, xmax); e > 0) {
        xExp = Power(10, e);
        graph::SetTextJustify(graph::RightText, graph::BottomText);
        WorldMoveTo(xmax + 0.1 * dx, MeterMode() ? yo + 0.45 * dy : yo);
        const int halfHeight = static_cast<int>(std::lround(graph::TextHeight("A") / 2.0));
        MoveBy(0, -halfHeight);
        WorldOutTextHere("E+" + std::to_string(e));
    }
    if (const int e = AxisExponent(ymin, ymax); e > 0) {
        yExp = Power(10, e);
        graph::SetTextJustify(graph::RightText, graph::TopText);
        WorldMoveTo(xo, ymax + 0.13 * dy);
        WorldOutTextHere("E+" + std::to_string(e) + " ");
    }
}

void ChooseTickSteps(double xmin, double xmax, double ymin, double ymax, int k, double& xStep,
                     double& yStep) {
    xStep = TickStep(xmin, xmax, k);
    yStep = TickStep(ymin, ymax, k);
}

void DrawXTicks(double step, double xmin, double xmax, double ymin, double ymax, double xExp,
                int xp, int yp) {
    {
        SavedColor saved;
        // The meter's labels sit above its scale, inside the data area.
        SetDrawColor(MeterMode() ? Yellow() : FrameYellow());
        const double yo = AxisOrigin(yp, ymin, ymax);
        if (MeterMode()) {
            graph::SetTextJustify(graph::CenterText, graph::BottomText);
            const auto curve = [&](double x) { return MeterCurve(x, xmin, xmax, ymin, ymax); };
            // The meter's ticks follow its curve, so the label, the half tick and the full tick
            // each take their height from the curve at their own x.
            for (const auto [x, signedStep] :
                 TickPositions(step, xmin, xmax, xp, TickBase::Marked)) {
                WorldMoveTo(x, curve(x));
                MoveBy(0, -6);
                WorldOutTextBacked(TickLabel(x, xExp), ColorMap(graph::Blue));
                const double half = x - signedStep / 2;
                WorldMoveTo(half, curve(half));
                graph::LineTo(graph::GetX(), graph::GetY() + 3);
                WorldMoveTo(x, curve(x));
                graph::LineTo(graph::GetX(), graph::GetY() + 3);
            }
        } else {
            graph::SetTextJustify(graph::CenterText, graph::TopText);
            for (const auto [x, signedStep] :
                 TickPositions(step, xmin, xmax, xp, TickBase::Unmarked)) {
                WorldMoveTo(x, yo);
                MoveBy(0, 2);
                WorldOutTextHere(TickLabel(x, xExp));
                WorldMoveTo(x - signedStep / 2, yo);
                graph::LineTo(graph::GetX(), graph::GetY() + 1);
                WorldMoveTo(x, yo);
                graph::LineTo(graph::GetX(), graph::GetY() + 2);
            }
        }
    }
    SetMeterMode(false);
}

void DrawYTicks(double step, double xmin, double xmax, double ymin, double ymax, double yExp,
                int xp, int yp) {
    SavedColor saved;
    SetDrawColor(FrameYellow());
    const double xo = AxisOrigin(xp, xmin, xmax);
    graph::SetTextJustify(graph::RightText, graph::CenterText);
    for (const auto [y, signedStep] : TickPositions(step, ymin, ymax, yp, TickBase::Unmarked)) {
        WorldMoveTo(xo, y);
        MoveBy(-7, 0);
        WorldOutTextHere(TickLabel(y, yExp));
        WorldMoveTo(xo, y - signedStep / 2);
        graph::LineTo(graph::GetX() - 2, graph::GetY());
        WorldMoveTo(xo, y);
        graph::LineTo(graph::GetX() - 2, graph::GetY());
    }
}

void PlotTimeGraph(int n, double t, double v) {
    SelectWindow(n);
    const WorldLimits limits = CurrentWorldLimits();
    WorldWindow& window = EditWorldWindow(n);
    // Points are drawn at t - origin, so the left edge stands for the time origin + xmin. It is a
    // reference because a clock set back and a restart both store a new origin.
    double& origin = timeOrigins[n];
    // A clock set back (the D/A write restarts RunTicks) goes on from the last point, as
    // if it had restarted there.
    if (t - origin < limits.xmin) origin = -(window.HasPrevious ? window.PlotX : limits.xmin);
    // After a clock set back with the last point at x = 7, origin is -7, so time 0.5 lands at 7.5.
    // With no last point, the clock's zero falls on the left edge.
    t -= origin;
    if (t >= limits.xmax) {
        // t is already relative to the old origin, so only the excess is added: with limits 0..10
        // and origin 0, a point at 10.5 makes origin 10.5, and time 11 is then drawn at 0.5.
        origin += t - limits.xmin;
        // Past the right edge: wipe the data area, redraw its axes, start again at the left.
        graph::SetFillStyle(graph::SolidFill, ColorMap(graph::Blue));
        WorldBar(limits.xmin, limits.ymin, limits.xmax, limits.ymax);
        graph::SetFillStyle(graph::SolidFill, Yellow());
        SetDrawColor(Yellow());
        SetWorldCharSize(7, 6);
        if (IsLargeChart(window.NdcWidth, window.NdcHeight)) graph::SetUserCharSize(1, 1, 1, 1);
        const ChartRecord& record = chartRecords[n];
        double y0 = 0;
        if (limits.ymin > 0) y0 = limits.ymin;
        if (limits.ymax < 0) y0 = limits.ymax;
        WorldLine(0, limits.ymin, 0, limits.ymax);
        WorldLine(limits.xmin, y0, limits.xmax, y0);
        if (limits.xmin <= 0 && 0 <= limits.xmax)
            DrawYTicks(record.YStep, limits.xmin, limits.xmax, limits.ymin, limits.ymax,
                       record.YExp, record.XPlacement, record.YPlacement);
        if (limits.ymin <= 0 && 0 <= limits.ymax)
            DrawXTicks(record.XStep, limits.xmin, limits.xmax, limits.ymin, limits.ymax,
                       record.XExp, record.XPlacement, record.YPlacement);
        t = limits.xmin;
        SetPenDown(false);
        // With the last point forgotten, the code below only moves to the new one; otherwise a
        // line would run back across the graph from the right edge.
        window.HasPrevious = 0;
    } else {
        SetPenDown(true);
    }
    if (window.HasPrevious == 0) {
        window.HasPrevious = 1;
        WorldMoveTo(t, v);
    } else {
        SetDrawColor(Yellow());
        WorldMoveTo(window.PlotX, window.PlotY);
        WorldPlotTo(t, v);
    }
    // Stored relative to the axis, which is how both the next line's start and the clock
    // correction above use it.
    window.PlotX = t;
    window.PlotY = v;
}

}  // namespace display
