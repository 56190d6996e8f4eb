#include "display/meter.h"

#include <array>
#include <cmath>
#include <numbers>
#include <optional>

#include "display/charts.h"
#include "display/graphics.h"
#include "display/toolkit.h"
#include "graph/graph.h"

namespace display {
namespace {

// Empty until a needle was drawn after the meter itself, so that any first reading, 0 V
// too, shows its needle.
std::array<std::optional<double>, kWindowCount> lastMeterValues{};

}  // namespace

void ResetMeterValues() { lastMeterValues.fill(std::nullopt); }

double MeterCurve(double x, double xmin, double xmax, double ymin, double ymax) {
    return 0.63 * (ymax - ymin) + std::sin(std::numbers::pi * (x - xmin) / (xmax - xmin));
}

std::optional<double> LastMeterValue(int n) { return lastMeterValues[n]; }

void InitMeter(int n, int k, std::string_view xLabel, std::string_view yLabel,
               std::string_view title) {
    lastMeterValues[n].reset();
    SetMeterMode(true);
    DrawChart(n, k, xLabel, yLabel, title, DrawMeterDial, YTicks::No);
}

void DrawMeterDial(int /*xp*/, int yp, double /*margin*/, double xmin, double xmax, double ymin,
                   double ymax) {
    SetDrawColor(ColorMap(graph::Yellow));
    const double dy = ymax - ymin;
    WorldMoveTo(xmin, AxisOrigin(yp, ymin, ymax) + 0.63 * dy);
    const double step = std::abs((xmax - xmin) / 100);
    // 100 straight pieces; the last point may fall one piece short of xmax.
    double x = xmin;
    do {
        WorldLineTo(x, MeterCurve(x, xmin, xmax, ymin, ymax));
        x += step;
    } while (x < xmax);
}

void ShowMeter(int n, double v) {
    SelectWindow(n);
    if (lastMeterValues[n] == v) return;
    const WorldLimits limits = CurrentWorldLimits();
    const double dx = limits.xmax - limits.xmin, dy = limits.ymax - limits.ymin;
    // The tip stays just inside the scale curve.
    const double tipX = v;
    const double tipY = 0.6 * dy + std::sin(std::numbers::pi * (v - limits.xmin) / dx);
    const double pivotX = (limits.xmin + limits.xmax) / 2, pivotY = limits.ymin;
    WorldWindow& window = EditWorldWindow(n);
    if (window.HasPrevious == 0) {
        window.HasPrevious = 1;
    } else {
        // Erase the old needle in the data area's colour.
        SetDrawColor(ColorMap(graph::Blue));
        WorldMoveTo(pivotX, pivotY);
        WorldLineTo(window.PrevX, window.PrevY);
    }
    SetDrawColor(ColorMap(graph::Yellow));
    WorldMoveTo(pivotX, pivotY);
    WorldLineTo(tipX, tipY);
    window.PrevX = tipX;
    window.PrevY = tipY;
    lastMeterValues[n] = v;
}

}  // namespace display
