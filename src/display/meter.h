#pragma once
// The analog voltmeter: a needle over a half-sine scale, built from the chart parts.
#include <optional>
#include <string_view>

namespace display {

void InitMeter(int n, int k, std::string_view xLabel, std::string_view yLabel,
               std::string_view title);
void ShowMeter(int n, double v);  // redraws unless v is the value last shown since InitMeter
void DrawMeterDial(int xp, int yp, double margin, double xmin, double xmax, double ymin,
                   double ymax);

double MeterCurve(double x, double xmin, double xmax, double ymin, double ymax);
std::optional<double> LastMeterValue(int n);  // empty until a needle was drawn

}  // namespace display
