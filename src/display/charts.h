#pragma once
// Framed x-y charts and the running time graph. Drawing a chart shrinks its window to the
// data area, so later points land inside the frame.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace display {

// Where an axis crosses the other one, from that axis's world range.
enum AxisPlacement : std::uint8_t {
    FromZero = 0,     // min = 0
    AroundZero = 1,   // min < 0 <= max: ticks from 0 both ways
    FromMinimum = 2,  // min > 0
    FromMaximum = 3,  // max < 0
};

struct ChartRecord {
    double XStep = 0, YStep = 0;
    double XExp = 1, YExp = 1;  // powers of ten that divide the labels
    std::uint8_t XPlacement = 1, YPlacement = 1;
};

void InitTimeGraph(int n, int k, std::string_view xLabel, std::string_view yLabel,
                   std::string_view title);
// One point. Past the right edge the graph is wiped and its time axis starts again at
// the left edge, at that point's time.
void PlotTimeGraph(int n, double t, double v);

const ChartRecord& GetChartRecord(int n);
bool MeterMode();
void SetMeterMode(bool on);

// The parts a chart and the meter are built from.
using AxesDrawing = void (*)(int xp, int yp, double margin, double xmin, double xmax, double ymin,
                             double ymax);
enum class YTicks : bool { No, Yes };
// The whole chart sequence in window n, with the axes (or the meter's dial) drawn by `axes`.
void DrawChart(int n, int k, std::string_view xLabel, std::string_view yLabel,
               std::string_view title, AxesDrawing axes, YTicks yTicks);
void DrawChartFrame(double margin, int& xp, int& yp, double& xmin, double& xmax, double& ymin,
                    double& ymax);
void DrawChartTitles(int xp, int yp, std::string_view xLabel, std::string_view yLabel,
                     std::string_view title, double xmin, double xmax, double ymin, double ymax);
void DrawChartAxes(int xp, int yp, double margin, double xmin, double xmax, double ymin,
                   double ymax);
void ChooseAxisExponents(int xp, int yp, double xmin, double xmax, double ymin, double ymax,
                         double& xExp, double& yExp);
void ChooseTickSteps(double xmin, double xmax, double ymin, double ymax, int k, double& xStep,
                     double& yStep);
void DrawXTicks(double step, double xmin, double xmax, double ymin, double ymax, double xExp,
                int xp, int yp);
void DrawYTicks(double step, double xmin, double xmax, double ymin, double ymax, double yExp,
                int xp, int yp);

// Pure helpers of the above.
struct Tick {
    double at = 0;
    double step = 0;  // signed: the half tick lies at at - step / 2
};
enum class TickBase : bool { Unmarked, Marked };  // the meter labels the base of each pass
std::vector<Tick> TickPositions(double step, double min, double max, int placement, TickBase base);
double TickStep(double min, double max, int k);
int AxisExponent(double min, double max);  // 0 when the axis stays within -100..100
double AxisOrigin(int placement, double min, double max);
int PlacementOf(double min, double max, int start);
std::string TickLabel(double value, double exponent);  // one decimal, at least 3 wide
bool IsLargeChart(double ndcWidth, double ndcHeight);

}  // namespace display
