#pragma once
// The graphics toolkit of the process display: graphics start-up, numbered drawing windows
// placed in normalised device coordinates (0..1, origin bottom left, y up) with their own
// world coordinates, and drawing primitives that take world coordinates of the current
// window. Plain procedures over one module state; texts are CP852 bytes.
#include <cstdint>
#include <string_view>

namespace display {

inline constexpr int kWindowCount = 16;  // windows 0..15

struct WorldWindow {
    double NdcX1 = 0, NdcY1 = 0, NdcX2 = 1, NdcY2 = 1;
    double NdcWidth = 1, NdcHeight = 1;
    int PixLeft = 0, PixRight = 0, PixTop = 0, PixBottom = 0;
    double XMin = 0, XMax = 1, YMin = 0, YMax = 1;
    int HasPrevious = 0;          // 0 until a graph point or a meter needle was drawn
    double PrevX = 0, PrevY = 0;  // meter needle tip last drawn
    double PlotX = 0, PlotY = 0;  // last point of the time graph
};

struct WorldLimits {
    double xmin = 0, xmax = 1, ymin = 0, ymax = 1;
};

// Program-start values of the toolkit, the charts, the meter and the widgets.
void InitDisplay();

// Fatal graphics errors end the program with exit code 1 through one exit, after the
// message. The hook runs just before the exit (the program takes its tick handler off
// there); nullptr removes it.
using FatalExitHook = void (*)();
void SetFatalExitHook(FatalExitHook hook);

// Start-up and windows.
void InitGraphics();  // driver directory from "INICPATH"; fatal on failure
void DefineWindow(int n, double x1, double y1, double x2, double y2);
void Scale(int n, double x1, double y1, double x2, double y2);
void SelectWindow(int n);
void SetWindowClip(bool clip);  // takes effect at the next SelectWindow
void WorldToDevice(double x, double y, int& px, int& py);
double HorizontalScale();  // pixels per world unit along x in the current window
void SetDrawColor(int color);

const WorldWindow& GetWorldWindow(int n);
WorldLimits CurrentWorldLimits();  // as SelectWindow or a later Scale set them
int CurrentWindow();
bool MonoDisplay();
int ColorMap(int color);  // the colour to draw for the colour wanted on a colour display
// ColorMap(color), except on a monochrome display where that is the colour `background`
// maps to too: then the other one of black and white, so that the drawing stays visible.
int ColorOn(int color, int background);

// Primitives, in world coordinates of the current window.
void SetPenDown(bool down);
void WorldMoveTo(double x, double y);
void WorldLineTo(double x, double y);
void WorldPlotTo(double x, double y);  // LineTo with the pen down, MoveTo with it up
void WorldLine(double x1, double y1, double x2, double y2);
void WorldBar(double x1, double y1, double x2, double y2);
void WorldCircle(double x, double y, double r);  // fatal when r < 0.0001
void WorldArc(double x, double y, int startAngle, int endAngle, double r);
// A disc filled with the fill colour and outlined in the drawing colour.
void WorldFillCircle(double x, double y, double r);
void WorldOutText(std::string_view text);      // left and bottom justified at the current position
void WorldOutTextHere(std::string_view text);  // with the justification in force
// The same; a monochrome display first fills the text's cells with `backing`, the colour of
// the box the text belongs to, so that the parts reaching past that box onto a background
// of the ink's own colour still show.
void WorldOutTextBacked(std::string_view text, int backing);
void SetWorldCharSize(double widthFactor, double heightFactor);
double Power(double x, double y);  // x > 0

}  // namespace display
