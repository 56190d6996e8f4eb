#pragma once
// The graphics library the process display is written on: the classic BGI calls, drawing
// into the host's framebuffer. Coordinates are viewport-relative pixels; colours are palette
// indices; texts are CP852 bytes drawn in the built-in 8x8 font.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "graph/drivers.h"

namespace graph {

// GraphResult codes.
inline constexpr int grOk = 0, grNoInitGraph = -1, grNotDetected = -2, grFileNotFound = -3,
                     grInvalidDriver = -4, grNoLoadMem = -5, grNoScanMem = -6, grNoFloodMem = -7,
                     grFontNotFound = -8, grNoFontMem = -9, grInvalidMode = -10, grError = -11,
                     grIOerror = -12, grInvalidFont = -13, grInvalidFontNum = -14,
                     grInvalidDeviceNum = -15, grInvalidVersion = -18;

// Colours.
inline constexpr int Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5, Brown = 6,
                     LightGray = 7, DarkGray = 8, LightBlue = 9, LightGreen = 10, LightCyan = 11,
                     LightRed = 12, LightMagenta = 13, Yellow = 14, White = 15;
inline constexpr int MaxColors = 15;

// Fill styles.
inline constexpr int EmptyFill = 0, SolidFill = 1, LineFill = 2, LtSlashFill = 3, SlashFill = 4,
                     BkSlashFill = 5, LtBkSlashFill = 6, HatchFill = 7, XHatchFill = 8,
                     InterleaveFill = 9, WideDotFill = 10, CloseDotFill = 11, UserFill = 12;

// Line styles and widths.
inline constexpr int SolidLn = 0, DottedLn = 1, CenterLn = 2, DashedLn = 3, UserBitLn = 4;
inline constexpr int NormWidth = 1, ThickWidth = 3;

// Text.
inline constexpr int DefaultFont = 0, TriplexFont = 1, SmallFont = 2, SansSerifFont = 3,
                     GothicFont = 4;
inline constexpr int HorizDir = 0, VertDir = 1;
inline constexpr int LeftText = 0, CenterText = 1, RightText = 2;
inline constexpr int BottomText = 0, TopText = 2;

// Eight rows top to bottom; bit 7 is the leftmost pixel.
using FillPatternType = std::array<std::uint8_t, 8>;

struct ViewPortType {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // absolute screen corners, edges included
    bool clip = true;
};
struct FillSettingsType {
    int pattern = SolidFill;
    int color = White;
};
struct LineSettingsType {
    int lineStyle = SolidLn;
    std::uint16_t pattern = 0xFFFF;  // bit 15 is the first pixel of a line
    int thickness = NormWidth;
};
struct TextSettingsType {
    int font = DefaultFont;
    int direction = HorizDir;
    int charSize = 1;
    int horiz = LeftText;
    int vert = TopText;
};
struct UserCharSizeType {
    int multX = 1, divX = 1, multY = 1, divY = 1;
};
struct PaletteType {
    int size = 16;
    std::array<std::int8_t, 16> colors{};  // EGA colour register values, 0..63
};

// Start-up and modes.
void DetectGraph(int& driver, int& mode);
// Loads the driver file from `pathToDriver` (a DOS directory; empty = current directory).
// On failure `driver` is set to the error code, GraphResult tells it too, and the host
// stays in text mode.
void InitGraph(int& driver, int& mode, std::string_view pathToDriver);
int GraphResult();  // reading it resets it to grOk
std::string GraphErrorMsg(int errorCode);
void CloseGraph();

// Whether drawing reaches the screen. A batch run (the command-line tools) draws for no
// one: discarded, every drawing call returns at once while colours, viewports, the
// current position and the text settings keep working as ever.
enum class Output : std::uint8_t { Shown, Discarded };
void SetDrawing(Output output);
Output DrawingOutput();
void RestoreCrtMode();
void SetGraphMode(int mode);
int GetGraphMode();
void GraphDefaults();
int GetMaxX();
int GetMaxY();
int GetMaxColor();
void GetAspectRatio(int& xAsp, int& yAsp);

// Viewport and screen.
void SetViewPort(int x1, int y1, int x2, int y2, bool clip);
ViewPortType GetViewSettings();
void ClearViewPort();
void ClearDevice();

// Colours and palette.
void SetColor(int color);
int GetColor();
void SetBkColor(int color);
int GetBkColor();
void SetPalette(int colorNum, int color);
void SetAllPalette(const PaletteType& palette);
PaletteType GetPalette();
PaletteType GetDefaultPalette();

// Fill and line settings.
void SetFillStyle(int pattern, int color);
void SetFillPattern(const FillPatternType& pattern, int color);
FillSettingsType GetFillSettings();
FillPatternType GetFillPattern();
void SetLineStyle(int lineStyle, std::uint16_t pattern, int thickness);
LineSettingsType GetLineSettings();

// Current position and lines.
void MoveTo(int x, int y);
void MoveRel(int dx, int dy);
int GetX();
int GetY();
void LineTo(int x, int y);
void LineRel(int dx, int dy);
void Line(int x1, int y1, int x2, int y2);  // does not move the current position

// Pixels and shapes.
void PutPixel(int x, int y, int color);
int GetPixel(int x, int y);
void Rectangle(int x1, int y1, int x2, int y2);
void Bar(int x1, int y1, int x2, int y2);  // edges included, no outline
// Degrees counter-clockwise from three o'clock.
void Arc(int x, int y, int startAngle, int endAngle, int radius);
void Circle(int x, int y, int radius);
// An ellipse filled with the fill style and colour, outlined in the drawing colour.
void FillEllipse(int x, int y, int xRadius, int yRadius);

// Text.
void SetTextStyle(int font, int direction, int charSize);
void SetTextJustify(int horiz, int vert);
TextSettingsType GetTextSettings();
// Recorded and readable back; like the classic library it scales stroked fonts only, so
// the 8x8 default font keeps its size.
void SetUserCharSize(int multX, int divX, int multY, int divY);
UserCharSizeType GetUserCharSize();
void OutText(std::string_view text);
void OutTextXY(int x, int y, std::string_view text);
int TextWidth(std::string_view text);
int TextHeight(std::string_view text);
// The pixels OutTextXY(x, y, text) covers, edges included, horizontal text.
struct TextBox {
    int left = 0, top = 0, right = 0, bottom = 0;
};
TextBox TextExtent(int x, int y, std::string_view text);

}  // namespace graph
