/*
 * Draws BGI-style graphics into the host's framebuffer, with all settings in one shared State.
 * InitGraph loads a driver file, looks up the mode in it and enters it, which resets the settings
 * and clears the screen. Drawing calls take viewport coordinates, shift them with Absolute, turn
 * colours into framebuffer indices with Ink and paint through a Canvas that Drawing clips. A call
 * that refuses its arguments changes no setting and leaves an error code, which GraphResult hands
 * out once.
 */
#include "graph/graph.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graph/driverfile.h"
#include "graph/font8x8.h"
#include "graph/raster.h"
#include "platform/adapter.h"
#include "platform/file.h"
#include "platform/host.h"

namespace graph {
namespace {

// Indexed by the fill pattern number, so the order must follow those constants. UserFill has no
// row; its pattern is kept in State::userPattern.
constexpr std::array<FillPatternType, 12> kFillPatterns = {{
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},
    {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},
}};
// Indexed by line style. UserBitLn has no entry, as its bits come from the caller.
constexpr std::array<std::uint16_t, 4> kLinePatterns = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8};
// One six-bit EGA colour for each of the 16 colour numbers. Colour 6 holds 20, not 6: EgaRgb turns
// 20 into AA,55,00, a brown, where 6 would give AA,AA,00.
constexpr std::array<std::int8_t, 16> kDefaultEgaColors = {0,  1,  2,  3,  4,  5,  20, 7,
                                                           56, 57, 58, 59, 60, 61, 62, 63};
constexpr int kMaxCharSize = 10;

struct Point {
    int x = 0, y = 0;
};

// The initial values describe a 640x480 VGA screen, so GetMaxX and its kin have an answer before
// InitGraph.
struct State {
    std::vector<DriverMode> modes;  // what the loaded driver file offers
    DriverMode current = {VGA, VGAHi, 640, 480, 16};
    // Set by InitGraph and cleared by CloseGraph; SetGraphMode refuses to work without it.
    bool installed = false;
    // Stays until GraphResult fetches it. Later successes do not clear it, and a later failure
    // replaces it.
    int result = grOk;
    // The file InitGraph last chose, kept after a failure so that GraphErrorMsg can name it.
    std::string driverFileName = "EGAVGA.BGI";

    // Absolute screen coordinates with both corners included, whereas position counts from the
    // viewport's top left corner.
    ViewPortType viewPort;
    Point position;
    int color = White;
    int backgroundColor = Black;
    PaletteType palette;
    FillSettingsType fill;
    // Separate from fill, so the pattern survives a change to a built-in fill style.
    FillPatternType userPattern{};
    LineSettingsType line;
    TextSettingsType text;
    UserCharSizeType userCharSize;
};

State& TheState() {
    static State state;
    return state;
}

platform::FrameBuffer& Frame() { return platform::TheHost().Frame(); }

void Fail(int code) { TheState().result = code; }

bool IsMono() { return TheState().current.colors == 2; }

// The framebuffer index a colour paints: a two-colour adapter lights every colour but 0.
std::uint8_t Ink(int color) {
    // A lit pixel on a two-colour screen is stored as 15, not 1, so GetPixel reports 15 for it
    // too.
    if (IsMono()) return color == 0 ? std::uint8_t{0} : std::uint8_t{15};
    // Colours beyond 15 wrap: PutPixel, which does not check its colour, paints 17 as 1.
    return static_cast<std::uint8_t>(color & 15);
}

// Tests against MaxColors rather than the current mode's colour count. A two-colour screen
// therefore accepts colour 7, and Ink lights it.
bool ValidColor(int color) { return color >= 0 && color <= MaxColors; }

// Kept apart from State; neither InitGraph nor GraphDefaults touches it. While it is set, painting
// is skipped but settings and the current position still change.
bool drawingDiscarded = false;

// Built anew for each drawing operation, so a viewport change holds from the next one on. Without
// clipping, the whole frame may be painted, although coordinates still count from the viewport.
Canvas Drawing() {
    const ViewPortType& vp = TheState().viewPort;
    if (vp.clip) return Canvas(Frame(), {vp.x1, vp.y1, vp.x2, vp.y2});
    return Canvas(Frame(), {0, 0, Frame().Width() - 1, Frame().Height() - 1});
}

// With a viewport starting at (100, 50), the point (5, 5) becomes (105, 55). Negative coordinates
// land left of or above the viewport.
Point Absolute(int x, int y) { return {TheState().viewPort.x1 + x, TheState().viewPort.y1 + y}; }

platform::Rgb EgaRgb(int ega) {
    // Bits 0/1/2 add two thirds of blue/green/red, bits 3/4/5 one third.
    auto level = [ega](int high, int low) {
        // Both bits together give AA + 55 = FF. The value 56 has just bits 3, 4 and 5 set and
        // becomes the dark grey 55,55,55.
        return static_cast<std::uint8_t>(((ega >> high) & 1) * 0xAA + ((ega >> low) & 1) * 0x55);
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

// Pixels hold palette indices, so this recolours what is already on the screen without redrawing.
// Entry 0 must be written after the loop, which would otherwise put colour 0's own register back.
// With background 1, entry 0 shows the register of colour 1.
void ApplyPalette() {
    const PaletteType& palette = TheState().palette;
    for (std::size_t i = 0; i < palette.colors.size(); ++i) Frame().palette[i] = EgaRgb(palette.colors[i]);
    // The background colour is palette entry 0 showing another colour's register.
    Frame().palette[0] = EgaRgb(palette.colors[static_cast<std::size_t>(TheState().backgroundColor)]);
}

// `found` tells a missing file from a bad one, as both return nothing: LoadDriver goes on
// searching after the first and gives up after the second.
std::optional<DriverFile> ReadDriverFile(const std::string& dosPath, bool& found) {
    platform::DosFile file;
    found = file.Open(dosPath, platform::DosFile::Mode::ReadOnly);
    if (!found) return std::nullopt;
    const std::int64_t size = file.Size();
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size < 0 || static_cast<std::uint64_t>(size) > kDriverFileMaxSize) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (file.Read(bytes.data(), bytes.size()) != size) return std::nullopt;
    return DecodeDriverFile(bytes);
}

// The driver file from the given directory, else from the current one.
int LoadDriver(const std::string& fileName, std::string_view directory, std::vector<DriverMode>& modes) {
    std::vector<std::string> candidates;
    if (!directory.empty()) {
        std::string path(directory);
        // After a bare drive such as C: no backslash is added, since it would turn the drive's
        // current directory into its root.
        if (path.back() != '\\' && path.back() != ':') path += '\\';
        candidates.push_back(path + fileName);
    }
    candidates.push_back(fileName);
    for (const std::string& candidate : candidates) {
        bool found = false;
        const std::optional<DriverFile> file = ReadDriverFile(candidate, found);
        if (!found) continue;
        // A damaged file ends the search even if a good one lies in the current directory. `modes`
        // is written only on success.
        if (!file) return grInvalidDriver;
        modes = file->modes;
        return grOk;
    }
    return grFileNotFound;
}

// The result points into State::modes and is valid only until InitGraph replaces that list.
const DriverMode* FindMode(int driver, int mode) {
    for (const DriverMode& m : TheState().modes)
        if (m.driver == driver && m.mode == mode) return &m;
    return nullptr;
}

// The mode must be stored first: GraphDefaults takes the viewport and the drawing colour from it
// through GetMaxX, GetMaxY and GetMaxColor. Clearing is needed because a mode of equal size, such
// as EGAHi after VGAMed, keeps the old frame and its pixels.
void EnterMode(const DriverMode& mode) {
    TheState().current = mode;
    if (Frame().Width() != mode.width || Frame().Height() != mode.height) Frame().Resize(mode.width, mode.height);
    platform::TheHost().SetMode(platform::VideoMode::Graphics);
    GraphDefaults();
    ClearDevice();
}

int CharSize() { return TheState().text.charSize; }

// Paints each set bit as a square of n by n pixels and skips clear bits, so the picture behind the
// text shows through.
void DrawGlyph(Canvas& canvas, std::uint8_t character, int left, int top, bool vertical, std::uint8_t ink) {
    const int n = CharSize();
    const std::uint8_t* rows = &kDefaultFont[std::size_t{character} * kGlyphSize];
    for (int row = 0; row < kGlyphSize; ++row) {
        for (int column = 0; column < kGlyphSize; ++column) {
            if (!(rows[row] & (0x80 >> column))) continue;
            // Rotated a quarter turn counter-clockwise: the glyph's top faces left.
            const int x = vertical ? row : column;
            // The glyph's top left bit, row 0 and column 0, goes to x 0 and y 7, the bottom left
            // of the turned cell.
            const int y = vertical ? kGlyphSize - 1 - column : row;
            // Both corners are included, hence the - 1: at size 2, column 3 covers left + 6 and
            // left + 7.
            canvas.FillSolid(left + x * n, top + y * n, left + x * n + n - 1, top + y * n + n - 1, ink);
        }
    }
}

// Where a text box of that extent starts so that the anchor sits as justified.
int JustifiedLeft(int anchor, int width, int horiz) {
    // For anchor 100 and width 40 the box starts at 80 centred, at 60 right-justified and at 100
    // otherwise. Right-justified it ends at 99, just before the anchor.
    if (horiz == CenterText) return anchor - width / 2;
    return horiz == RightText ? anchor - width : anchor;
}
int JustifiedTop(int anchor, int height, int vert) {
    // BottomText puts the box above the anchor, its last row being anchor - 1.
    if (vert == CenterText) return anchor - height / 2;
    return vert == BottomText ? anchor - height : anchor;
}

}  // namespace

void DetectGraph(int& driver, int& mode) {
    if (platform::InstalledAdapter() == platform::DisplayAdapter::HerculesMono) {
        driver = HercMono;
        mode = HercMonoHi;
    } else {
        // Any adapter other than the Hercules counts as VGA.
        driver = VGA;
        mode = VGAHi;
    }
}

// Both references are inputs and outputs. Detect fills in driver and mode, while any other driver
// uses the mode the caller passed. On failure `driver` receives the same error code that
// GraphResult will return, and the screen mode is left as it was.
void InitGraph(int& driver, int& mode, std::string_view pathToDriver) {
    if (driver == Detect) DetectGraph(driver, mode);
    int code = grOk;
    // The name is stored before loading so that an error message can mention it.
    if (driver == VGA || driver == EGA) TheState().driverFileName = "EGAVGA.BGI";
    else if (driver == HercMono) TheState().driverFileName = "HERC.BGI";
    else code = grNotDetected;
    // Loaded into a local list first, so a missing or invalid file leaves the previous modes in
    // place.
    std::vector<DriverMode> modes;
    if (code == grOk) code = LoadDriver(TheState().driverFileName, pathToDriver, modes);
    if (code == grOk) {
        // FindMode searches the State, so the list must be stored before the lookup.
        TheState().modes = modes;
        if (!FindMode(driver, mode)) code = grInvalidMode;
    }
    if (code != grOk) {
        TheState().installed = false;
        Fail(code);
        driver = code;
        return;
    }
    TheState().installed = true;
    EnterMode(*FindMode(driver, mode));
}

// Reading clears the code: a second call returns grOk, so a caller that needs the code twice must
// keep it.
int GraphResult() { return std::exchange(TheState().result, grOk); }

std::string GraphErrorMsg(int errorCode) {
    switch (errorCode) {
    case grOk: return "No error";
    case grNoInitGraph: return "(BGI) graphics not installed (use InitGraph)";
    case grNotDetected: return "Graphics hardware not detected";
    // Naming the file tells the user which one to look for.
    case grFileNotFound: return "Device driver file not found (" + TheState().driverFileName + ")";
    case grInvalidDriver: return "Invalid device driver file (" + TheState().driverFileName + ")";
    case grNoLoadMem: return "Not enough memory to load driver";
    case grNoScanMem: return "Out of memory in scan fill";
    case grNoFloodMem: return "Out of memory in flood fill";
    case grFontNotFound: return "Font file not found";
    case grNoFontMem: return "Not enough memory to load font";
    case grInvalidMode: return "Invalid graphics mode for selected driver";
    case grError: return "Graphics error";
    case grIOerror: return "Graphics I/O error";
    case grInvalidFont: return "Invalid font file";
    case grInvalidFontNum: return "Invalid font number";
    case grInvalidDeviceNum: return "Invalid device number";
    case grInvalidVersion: return "Invalid version number";
    default: return "Graphics error #" + std::to_string(errorCode);
    }
}

void SetDrawing(Output output) { drawingDiscarded = output == Output::Discarded; }
Output DrawingOutput() { return drawingDiscarded ? Output::Discarded : Output::Shown; }

// Only the flag and the screen mode change; GetGraphMode still reports the last mode afterwards.
void CloseGraph() {
    TheState().installed = false;
    platform::TheHost().SetMode(platform::VideoMode::Text);
}

// Leaves the graphics installed, unlike CloseGraph, so SetGraphMode(GetGraphMode()) can return to
// graphics, with a cleared screen and default settings.
void RestoreCrtMode() { platform::TheHost().SetMode(platform::VideoMode::Text); }

// Searches only the modes of the current driver, so moving from EGA to a VGA mode takes a new
// InitGraph.
void SetGraphMode(int mode) {
    const DriverMode* found = TheState().installed ? FindMode(TheState().current.driver, mode) : nullptr;
    if (!found) return Fail(TheState().installed ? grInvalidMode : grNoInitGraph);
    EnterMode(*found);
}

int GetGraphMode() { return TheState().current.mode; }

// Resets settings and palette but no pixels; EnterMode clears the screen itself. The drawing and
// fill colours become the mode's highest, 15 with sixteen colours and 1 with two.
void GraphDefaults() {
    State& s = TheState();
    s.viewPort = {0, 0, GetMaxX(), GetMaxY(), true};
    s.position = {};
    s.backgroundColor = Black;
    s.palette = GetDefaultPalette();
    ApplyPalette();
    s.color = GetMaxColor();
    s.fill = {SolidFill, GetMaxColor()};
    s.userPattern.fill(0xFF);
    s.line = {};
    s.text = {};
    s.userCharSize = {};
}

int GetMaxX() { return TheState().current.width - 1; }
int GetMaxY() { return TheState().current.height - 1; }
int GetMaxColor() { return TheState().current.colors - 1; }

void GetAspectRatio(int& xAsp, int& yAsp) {
    // A 4:3 picture: pixels are square exactly when width:height is 4:3.
    yAsp = 10000;
    // 640x480 gives 10000, equal to yAsp. 640x350 gives 10000 * 350 * 4 / 1920, rounded to 7292,
    // as its pixels are taller than wide.
    xAsp = static_cast<int>(std::lround(10000.0 * TheState().current.height * 4 / (TheState().current.width * 3.0)));
}

// Equal corners are allowed and make a viewport one pixel wide or high. A refused viewport leaves
// the old one and the current position.
void SetViewPort(int x1, int y1, int x2, int y2, bool clip) {
    if (x1 < 0 || y1 < 0 || x1 > x2 || y1 > y2 || x2 > GetMaxX() || y2 > GetMaxY()) return Fail(grError);
    TheState().viewPort = {x1, y1, x2, y2, clip};
    TheState().position = {};
}

ViewPortType GetViewSettings() { return TheState().viewPort; }

void ClearViewPort() {
    const ViewPortType& vp = TheState().viewPort;
    // Index 0 is painted whatever the fill style, so the area takes on the background colour.
    if (!drawingDiscarded) Canvas(Frame(), {vp.x1, vp.y1, vp.x2, vp.y2}).FillSolid(vp.x1, vp.y1, vp.x2, vp.y2, 0);
    TheState().position = {};
}

// Clears the whole frame, not just the viewport, and homes the position even while drawing is
// discarded.
void ClearDevice() {
    if (!drawingDiscarded) Frame().Fill(0);
    TheState().position = {};
}

void SetColor(int color) {
    if (!ValidColor(color)) return Fail(grError);
    TheState().color = color;
}

int GetColor() { return TheState().color; }

// Paints nothing: the pixels of index 0 change colour through the palette.
void SetBkColor(int color) {
    if (!ValidColor(color)) return Fail(grError);
    TheState().backgroundColor = color;
    ApplyPalette();
}

int GetBkColor() { return TheState().backgroundColor; }

// The colour is a six-bit EGA value, 0 to 63, not a colour number. Changing entry 0 shows only
// while the background colour is 0, because ApplyPalette overrides that entry.
void SetPalette(int colorNum, int color) {
    if (colorNum < 0 || colorNum > MaxColors || color < 0 || color > 63) return Fail(grError);
    TheState().palette.colors[static_cast<std::size_t>(colorNum)] = static_cast<std::int8_t>(color);
    ApplyPalette();
}

void SetAllPalette(const PaletteType& palette) {
    // All entries are checked before any is stored, so a refused palette changes nothing.
    for (std::int8_t color : palette.colors)
        if (color > 63) return Fail(grError);
    // A negative entry leaves that colour as it is.
    for (std::size_t i = 0; i < palette.colors.size(); ++i)
        if (palette.colors[i] >= 0) TheState().palette.colors[i] = palette.colors[i];
    ApplyPalette();
}

PaletteType GetPalette() { return TheState().palette; }

PaletteType GetDefaultPalette() {
    PaletteType palette;
    palette.colors = kDefaultEgaColors;
    return palette;
}

// The range check is what keeps the kFillPatterns lookups in Bar and FillEllipse inside the table.
void SetFillStyle(int pattern, int color) {
    // UserFill is only reached through SetFillPattern.
    if (pattern < EmptyFill || pattern >= UserFill || !ValidColor(color)) return Fail(grError);
    TheState().fill = {pattern, color};
}

void SetFillPattern(const FillPatternType& pattern, int color) {
    if (!ValidColor(color)) return Fail(grError);
    TheState().userPattern = pattern;
    TheState().fill = {UserFill, color};
}

FillSettingsType GetFillSettings() { return TheState().fill; }

FillPatternType GetFillPattern() { return TheState().userPattern; }

void SetLineStyle(int lineStyle, std::uint16_t pattern, int thickness) {
    if (lineStyle < SolidLn || lineStyle > UserBitLn || (thickness != NormWidth && thickness != ThickWidth))
        return Fail(grError);
    // The style is resolved to its bits here, so Line needs no table. `pattern` is ignored unless
    // the style is UserBitLn.
    const std::uint16_t bits = lineStyle == UserBitLn ? pattern : kLinePatterns[static_cast<std::size_t>(lineStyle)];
    TheState().line = {lineStyle, bits, thickness};
}

LineSettingsType GetLineSettings() { return TheState().line; }

// No range check: the position may lie outside the viewport.
void MoveTo(int x, int y) { TheState().position = {x, y}; }
void MoveRel(int dx, int dy) { MoveTo(GetX() + dx, GetY() + dy); }
int GetX() { return TheState().position.x; }
int GetY() { return TheState().position.y; }

// The position moves even when the line is clipped away or discarded.
void LineTo(int x, int y) {
    Line(GetX(), GetY(), x, y);
    MoveTo(x, y);
}

void LineRel(int dx, int dy) { LineTo(GetX() + dx, GetY() + dy); }

void Line(int x1, int y1, int x2, int y2) {
    if (drawingDiscarded) return;
    const Point from = Absolute(x1, y1), to = Absolute(x2, y2);
    const State& state = TheState();
    Drawing().Line(from.x, from.y, to.x, to.y, state.line.pattern, state.line.thickness, Ink(state.color));
}

void PutPixel(int x, int y, int color) {
    if (drawingDiscarded) return;
    const Point at = Absolute(x, y);
    Drawing().Plot(at.x, at.y, Ink(color));
}

// Reads through the viewport's offset but ignores its clipping; points off the frame read as 0.
int GetPixel(int x, int y) {
    const Point at = Absolute(x, y);
    return Frame().Contains(at.x, at.y) ? Frame().At(at.x, at.y) : 0;
}

// Made of four Line calls, so it follows the line style and colour and leaves the current position
// alone.
void Rectangle(int x1, int y1, int x2, int y2) {
    Line(x1, y1, x2, y1);
    Line(x2, y1, x2, y2);
    Line(x2, y2, x1, y2);
    Line(x1, y2, x1, y1);
}

// Uses the fill settings only and draws no outline.
void Bar(int x1, int y1, int x2, int y2) {
    if (drawingDiscarded) return;
    const FillSettingsType& fill = TheState().fill;
    const FillPatternType& pattern =
        fill.pattern == UserFill ? TheState().userPattern : kFillPatterns[static_cast<std::size_t>(fill.pattern)];
    const Point from = Absolute(x1, y1), to = Absolute(x2, y2);
    Drawing().FillRect(from.x, from.y, to.x, to.y, pattern, Ink(fill.color), 0);
}

void Arc(int x, int y, int startAngle, int endAngle, int radius) {
    if (drawingDiscarded) return;
    int xAsp = 0, yAsp = 0;
    GetAspectRatio(xAsp, yAsp);
    // Shrinks the vertical radius so that the arc looks round on a 4:3 picture: radius 100 becomes
    // 73 at 640x350 and stays 100 at 640x480.
    const int radiusY = static_cast<int>(std::lround(static_cast<double>(radius) * xAsp / yAsp));
    const Point centre = Absolute(x, y);
    const State& state = TheState();
    Drawing().Arc(centre.x, centre.y, startAngle, endAngle, radius, radiusY, state.line.thickness, Ink(state.color));
}

void Circle(int x, int y, int radius) { Arc(x, y, 0, 360, radius); }

// Takes both radii as given, without the aspect correction that Arc applies.
void FillEllipse(int x, int y, int xRadius, int yRadius) {
    if (xRadius < 0 || yRadius < 0) return Fail(grError);
    if (drawingDiscarded) return;
    const FillSettingsType& fill = TheState().fill;
    const FillPatternType& pattern =
        fill.pattern == UserFill ? TheState().userPattern : kFillPatterns[static_cast<std::size_t>(fill.pattern)];
    const Point centre = Absolute(x, y);
    // One run of pixels per line, as wide as the ellipse is there.
    for (int dy = -yRadius; dy <= yRadius; ++dy) {
        // With radii 50 and 10, the line at dy 6 gives 1 - 36 / 100 = 0.64, its root 0.8 and a
        // half width of 40. A zero yRadius would divide by zero, so its single line gets the full
        // width instead.
        const double across = yRadius == 0 ? 1.0 : 1.0 - static_cast<double>(dy * dy) / (yRadius * yRadius);
        const int half = static_cast<int>(std::lround(xRadius * std::sqrt(std::max(across, 0.0))));
        Drawing().FillRect(centre.x - half, centre.y + dy, centre.x + half, centre.y + dy, pattern, Ink(fill.color), 0);
    }
    // The outline comes last, in the drawing colour, so that the fill does not cover it.
    Drawing().Arc(centre.x, centre.y, 0, 360, xRadius, yRadius, TheState().line.thickness, Ink(TheState().color));
}

// Everything is checked before anything is stored. A number outside the font range and a known but
// absent font get different error codes.
void SetTextStyle(int font, int direction, int charSize) {
    if (direction != HorizDir && direction != VertDir) return Fail(grError);
    if (charSize < 1 || charSize > kMaxCharSize) return Fail(grError);
    if (font < DefaultFont || font > GothicFont) return Fail(grInvalidFontNum);
    // No stroked font files come with the program.
    if (font != DefaultFont) return Fail(grFontNotFound);
    TheState().text.font = font;
    TheState().text.direction = direction;
    TheState().text.charSize = charSize;
}

void SetTextJustify(int horiz, int vert) {
    if (horiz < LeftText || horiz > RightText || vert < BottomText || vert > TopText) return Fail(grError);
    TheState().text.horiz = horiz;
    TheState().text.vert = vert;
}

TextSettingsType GetTextSettings() { return TheState().text; }

void SetUserCharSize(int multX, int divX, int multY, int divY) {
    if (multX < 0 || multY < 0 || divX <= 0 || divY <= 0) return Fail(grError);
    TheState().userCharSize = {multX, divX, multY, divY};
}

UserCharSizeType GetUserCharSize() { return TheState().userCharSize; }

// Advances only for left-justified horizontal text, so successive calls join up: five characters
// at size 2 move x by 80. This happens even while drawing is discarded, which keeps the layout the
// same.
void OutText(std::string_view text) {
    OutTextXY(GetX(), GetY(), text);
    if (TheState().text.horiz == LeftText && TheState().text.direction == HorizDir) MoveRel(TextWidth(text), 0);
}

void OutTextXY(int x, int y, std::string_view text) {
    if (drawingDiscarded) return;
    const TextSettingsType& settings = TheState().text;
    const bool vertical = settings.direction == VertDir;
    const int length = TextWidth(text), height = TextHeight(text);
    const int cell = kGlyphSize * CharSize();
    // Vertical text reads upwards: its length runs along y and its height along x.
    const int boxWidth = vertical ? height : length, boxHeight = vertical ? length : height;
    const Point anchor = Absolute(x, y);
    const int left = JustifiedLeft(anchor.x, boxWidth, settings.horiz);
    // Justification works on the turned box, so for vertical text `vert` acts along the reading
    // direction.
    const int top = JustifiedTop(anchor.y, boxHeight, settings.vert);
    Canvas canvas = Drawing();
    const std::uint8_t ink = Ink(TheState().color);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int offset = static_cast<int>(i) * cell;
        // Without the cast, a signed char would turn codes above 127 into negative glyph numbers.
        const auto character = static_cast<std::uint8_t>(text[i]);
        // The first character goes to the bottom: three at size 1 make a box 24 high, with cells
        // at top + 16, top + 8 and top.
        if (vertical) DrawGlyph(canvas, character, left, top + boxHeight - offset - cell, true, ink);
        else DrawGlyph(canvas, character, left + offset, top, false, ink);
    }
}

// Counts bytes, which equals characters because the font's code page uses one byte for each.
int TextWidth(std::string_view text) { return static_cast<int>(text.size()) * kGlyphSize * CharSize(); }

int TextHeight(std::string_view) { return kGlyphSize * CharSize(); }

TextBox TextExtent(int x, int y, std::string_view text) {
    const TextSettingsType& settings = TheState().text;
    const int width = TextWidth(text), height = TextHeight(text);
    const int left = JustifiedLeft(x, width, settings.horiz), top = JustifiedTop(y, height, settings.vert);
    // Inclusive corners in the caller's viewport coordinates: two characters at (10, 10), left and
    // top justified at size 1, give 10, 10, 25, 17. Empty text gives a right edge one less than
    // the left.
    return {left, top, left + width - 1, top + height - 1};
}

}  // namespace graph
