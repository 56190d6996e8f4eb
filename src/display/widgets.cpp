#include "display/widgets.h"

#include <optional>
#include <string>
#include <vector>

#include "display/graphics.h"
#include "display/toolkit.h"
#include "graph/graph.h"

namespace display {
namespace {

std::string lastTextShown = " ";
std::string hintShown;  // what the hint line shows
// Empty until a Show operation drew the lamps: a Draw operation paints them dark, which
// shows no card state, so the first Show after it always draws.
std::optional<std::uint16_t> lastOutputsShown;
std::optional<RelayStates> lastRelaysShown;

struct Point {
    double x = 0, y = 0;
};

struct LampSize {
    double outer = 0, inner = 0;
};
constexpr LampSize kPanelLamp = {0.35, 0.3};
constexpr LampSize kOutputLamp = {0.33, 0.3};
constexpr LampSize kRelayLamp = {0.97, 0.9};

// Inputs, outputs, motors and traffic lights have their lamps on a column at x = 1.
constexpr double kLampColumn = 1;
// Column panels are 5 wide; inputs, motors and traffic lights are 10 high.
constexpr double kColumnPanelWidth = 5, kColumnPanelHeight = 10;

constexpr double kTextPanelWidth = 35, kTextPanelHeight = 10;
constexpr Point kTextPosition = {1, 2};

int Lit() { return ColorMap(graph::Cyan); }
int Dark() { return ColorMap(graph::DarkGray); }
// White on the magenta panels, black on the text lines and the cyan title bars; on a
// monochrome display whichever of the two shows on that background.
int PanelWhite() { return ColorOn(graph::White, graph::Magenta); }
int TitleWhite() { return ColorOn(graph::White, graph::Cyan); }
int TextBlack() { return ColorOn(graph::Black, graph::Magenta); }

// The inner ring carries the lamp's state; its disc is filled too, so a lamp reads as lit
// or dark at a glance and at its centre. A monochrome display's tall pixels leave too few
// lines between the disc's edge and the outer ring, which the disc covers: there a dark
// lamp draws its own ring on the disc's edge.
void PaintLamp(Point centre, double innerRadius, int color, int pattern = graph::SolidFill) {
    graph::SetFillStyle(pattern, color);
    SetDrawColor(color);
    WorldFillCircle(centre.x, centre.y, innerRadius);
    if (MonoDisplay() && color == Dark()) {
        SetDrawColor(PanelWhite());
        WorldCircle(centre.x, centre.y, innerRadius);
    }
}

// Where a dark lamp draws its own ring (see PaintLamp) the outer ring is left out: on the
// small panels it would run into the next lamp's.
void DrawDarkLamp(Point centre, LampSize size) {
    if (!MonoDisplay()) {
        SetDrawColor(PanelWhite());
        WorldCircle(centre.x, centre.y, size.outer);
    }
    PaintLamp(centre, size.inner, Dark());
}

// The relay rows are a lamp's height apart; squeezed into a monochrome display's fewer
// lines the lamps would run into each other, so there they are smaller.
LampSize RelayLampSize() { return MonoDisplay() ? LampSize{0.7, 0.65} : kRelayLamp; }

void WriteText(Point at, double widthFactor, double heightFactor, std::string_view text) {
    SetWorldCharSize(widthFactor, heightFactor);
    WorldMoveTo(at.x, at.y);
    WorldOutText(text);
}

void ScaleAndSelect(int window, double width, double height) {
    Scale(window, 0, 0, width, height);
    SelectWindow(window);
}

// Magenta background with an outer bevel: light top and left, dark bottom and right.
void RaisedFrame(double width, double height) {
    graph::SetFillStyle(graph::SolidFill, ColorMap(graph::Magenta));
    WorldBar(0, 0, width, height);
    WorldMoveTo(width, height);
    SetDrawColor(ColorMap(graph::White));
    WorldLineTo(0, height);
    WorldLineTo(0, 0);
    SetDrawColor(ColorMap(graph::Black));
    WorldLineTo(width, 0);
    WorldLineTo(width, height);
}

struct Label {
    std::string text;
    Point at;
};

struct Lamp {
    Point centre;
    LampSize size;
};

struct PanelLayout {
    double width = 0, height = 0;
    Point titleAt;
    std::vector<Label> labels;
    std::vector<Lamp> lamps;
};

// A panel: raised frame, sunken inner bevel, cyan title bar, white title and labels, the
// lamps dark.
void DrawPanel(int window, std::string_view title, const PanelLayout& layout) {
    const double w = layout.width, h = layout.height;
    ScaleAndSelect(window, w, h);
    SavedColorAndFill saved;
    RaisedFrame(w, h);
    WorldMoveTo(w - 0.2, h - 0.2);
    SetDrawColor(ColorMap(graph::Black));
    WorldLineTo(0.2, h - 0.2);
    WorldLineTo(0.2, 0.2);
    SetDrawColor(ColorMap(graph::White));
    WorldLineTo(w - 0.2, 0.2);
    WorldLineTo(w - 0.2, h - 0.2);

    graph::SetFillStyle(graph::SolidFill, ColorMap(graph::Cyan));
    WorldBar(0.22, h - 1.2, w - 0.22, h - 0.26);
    WorldMoveTo(0.22, h - 1.21);
    SetDrawColor(ColorMap(graph::White));
    WorldLineTo(w - 0.22, h - 1.21);

    SetDrawColor(TitleWhite());
    WriteText(layout.titleAt, 20, 8, title);
    for (const Label& label : layout.labels) {
        SetDrawColor(PanelWhite());
        WriteText(label.at, 14, 8, label.text);
    }
    graph::SetFillStyle(graph::SolidFill, Dark());
    for (const Lamp& lamp : layout.lamps) DrawDarkLamp(lamp.centre, lamp.size);
}

std::string Numbered(std::string_view text, int k) { return std::string(text) + std::to_string(k); }

// Inputs and motors: a column of lamps counted upwards from the bottom, at y = k.
PanelLayout UpwardColumn(Point titleAt, std::string_view labelText, int count) {
    PanelLayout layout{kColumnPanelWidth, kColumnPanelHeight, titleAt, {}, {}};
    for (int k = 1; k <= count; ++k) {
        layout.labels.push_back({Numbered(labelText, k), {2, k - 0.2}});
        layout.lamps.push_back({{kLampColumn, double(k)}, kPanelLamp});
    }
    return layout;
}

constexpr double kOutputPanelHeight = 14;
Point OutputLamp(int k) { return {kLampColumn, kOutputPanelHeight - k - 1}; }

constexpr double kRelayPanelHeight = 6.5;
constexpr std::array<double, 3> kRelayLampColumns = {1.7, 10.7, 23};
Point RelayLamp(int relay, int column) {
    return {kRelayLampColumns[column], kRelayPanelHeight - relay - 1.45};
}

// Upward column lamps k = 1..count lit where their bit is set.
void ShowUpwardColumn(int window, unsigned bits, int count) {
    SelectWindow(window);
    SavedColorAndFill saved;
    for (int k = 1; k <= count; ++k)
        PaintLamp({kLampColumn, double(k)}, kPanelLamp.inner,
                  (bits >> (k - 1) & 1) ? Lit() : Dark());
}

}  // namespace

void ResetWidgetMemory() {
    lastTextShown.assign(1, ' ');  // one blank
    lastOutputsShown.reset();
    lastRelaysShown.reset();
}

std::optional<std::uint16_t> LastOutputsShown() { return lastOutputsShown; }
std::optional<RelayStates> LastRelaysShown() { return lastRelaysShown; }

void DrawInputPanel(int window, std::string_view title) {
    DrawPanel(window, title, UpwardColumn({1, kColumnPanelHeight - 1}, "Vhod ", 8));
}

void ShowInputs(int window, std::uint8_t bits) { ShowUpwardColumn(window, bits, 8); }

void DrawMotorPanel(int window, std::string_view title) {
    DrawPanel(window, title, UpwardColumn({0.5, kColumnPanelHeight - 1}, "MOTOR ", 3));
}

void ShowMotors(int window, std::uint16_t mask) { ShowUpwardColumn(window, mask, 3); }

void DrawOutputPanel(int window, std::string_view title) {
    const double h = kOutputPanelHeight;
    PanelLayout layout{kColumnPanelWidth, h, {0.3, h - 1.1}, {}, {}};
    for (int k = 1; k <= 12; ++k) {
        layout.labels.push_back({Numbered("IZHOD ", k), {2.3, h - k - 1.5}});
        layout.lamps.push_back({OutputLamp(k), kOutputLamp});
    }
    DrawPanel(window, title, layout);
    lastOutputsShown.reset();
}

void ShowOutputs(int window, std::uint16_t bits) {
    SelectWindow(window);
    if (bits == lastOutputsShown) return;
    SavedColorAndFill saved;
    for (int k = 1; k <= 12; ++k)
        PaintLamp(OutputLamp(k), kOutputLamp.inner, (bits >> (k - 1) & 1) ? Lit() : Dark());
    lastOutputsShown = bits;
}

void DrawRelayPanel(int window, std::string_view title) {
    const double h = kRelayPanelHeight;
    PanelLayout layout{35, h, {0.5, h - 1.1}, {}, {}};
    for (int k = 1; k <= 4; ++k) {
        const double y = h - k - 1.6;
        layout.labels.push_back({Numbered("RELE", k), {4, y}});
        layout.labels.push_back({Numbered("Izhod1 RE", k), {12.8, y}});
        layout.labels.push_back({Numbered("Izhod2 RE", k), {25.5, y}});
        for (int column = 0; column < 3; ++column)
            layout.lamps.push_back({RelayLamp(k, column), RelayLampSize()});
    }
    DrawPanel(window, title, layout);
    lastRelaysShown.reset();
}

void ShowRelays(int window, const RelayStates& states) {
    SelectWindow(window);
    if (states == lastRelaysShown) return;
    SavedColorAndFill saved;
    for (int k = 1; k <= 4; ++k) {
        // The relay lamp is always lit; one of its two contacts is closed.
        const bool on = states[k - 1] != 0;
        const double radius = RelayLampSize().inner;
        PaintLamp(RelayLamp(k, 0), radius, Lit());
        PaintLamp(RelayLamp(k, 1), radius, on ? Dark() : Lit());
        PaintLamp(RelayLamp(k, 2), radius, on ? Lit() : Dark());
    }
    lastRelaysShown = states;
}

void DrawTrafficLight(int window, std::string_view title) {
    PanelLayout layout{
        kColumnPanelWidth, kColumnPanelHeight, {0.5, kColumnPanelHeight - 1}, {}, {}};
    layout.labels = {{"ZELENA", {2, 0.8}}, {"RUMENA", {2, 1.8}}, {"RDECA", {2, 2.8}}};
    for (int k = 1; k <= 3; ++k) layout.lamps.push_back({{kLampColumn, double(k)}, kPanelLamp});
    DrawPanel(window, title, layout);
}

void ShowTrafficLight(int window, std::uint16_t lamps) {
    SelectWindow(window);
    SavedColorAndFill saved;
    // Green at the bottom, yellow (colour 14 itself, on mono too) in the middle, red on top.
    const std::array<int, 3> litColors = {ColorMap(graph::Green), graph::Yellow,
                                          ColorMap(graph::Red)};
    // Two colours cannot tell green, yellow and red apart: there the lit lamps differ by
    // their fill as well as by their place.
    const std::array<int, 3> litFills = MonoDisplay()
        ? std::array<int, 3>{graph::SolidFill, graph::CloseDotFill, graph::XHatchFill}
        : std::array<int, 3>{graph::SolidFill, graph::SolidFill, graph::SolidFill};
    for (int k = 1; k <= 3; ++k) {
        const bool lit = lamps >> (k - 1) & 1;
        PaintLamp({kLampColumn, double(k)}, kPanelLamp.inner, lit ? litColors[k - 1] : Dark(),
                  lit ? litFills[k - 1] : graph::SolidFill);
    }
}

void DrawTextPanel(int window, std::string_view text) {
    ScaleAndSelect(window, kTextPanelWidth, kTextPanelHeight);
    {
        SavedColorAndFill saved;
        RaisedFrame(kTextPanelWidth, kTextPanelHeight);
    }
    SetDrawColor(TextBlack());
    WriteText(kTextPosition, 20, 65, text);
}

void ShowTextLine(int window, std::string_view text) {
    SelectWindow(window);
    // Drawing the last text in the background colour erases it.
    SetDrawColor(ColorMap(graph::Magenta));
    WriteText(kTextPosition, 20, 65, lastTextShown);
    SetDrawColor(TextBlack());
    WriteText(kTextPosition, 20, 65, text);
    lastTextShown = text;
    if (window == CardWindow::Hint) hintShown = text;
    SetDrawColor(ColorMap(graph::LightGreen));
}

void ShowComment(std::string_view text) { ShowTextLine(CardWindow::Comment, text); }

void ShowHint(std::string_view text) {
    DrawTextPanel(CardWindow::Hint, text);
    hintShown = text;
}

const std::string& HintShown() { return hintShown; }

std::size_t TextLineCapacity(int window) {
    SelectWindow(window);
    SetWorldCharSize(20, 65);
    int x = 0, y = 0;
    WorldToDevice(kTextPosition.x, kTextPosition.y, x, y);
    const WorldWindow& w = GetWorldWindow(window);
    const int room = w.PixRight - w.PixLeft + 1 - x;
    const int glyph = graph::TextWidth("M");
    return room > 0 && glyph > 0 ? static_cast<std::size_t>(room / glyph) : 0;
}

}  // namespace display
