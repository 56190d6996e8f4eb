#include "display/screens.h"

#include "card/card.h"
#include "display/graphics.h"
#include "display/widgets.h"
#include "graph/graph.h"
#include "platform/cp852.h"

namespace display {
namespace {

struct NdcRect {
    double x1, y1, x2, y2;
};

struct World {
    double xmax, ymax;  // from the origin
};

constexpr NdcRect kHintLine = {0.01, 0.001, 0.495, 0.053};
constexpr NdcRect kCommentLine = {0.505, 0.001, 0.99, 0.053};
constexpr World kMeterWorld = {12, 4};
constexpr World kGraphWorld = {30, 14};  // seconds by volts
constexpr int kTickIntervals = 5;

constexpr auto kInputTitle = "VHODI 8X"_cp;
constexpr auto kRelayTitle = "   RELE IZHODI 4X"_cp;
constexpr auto kHint = "ZA IZHOD PRITISNI TIPKO < Q > !"_cp;

void Define(int n, NdcRect r) { DefineWindow(n, r.x1, r.y1, r.x2, r.y2); }

void DefineScaled(int n, NdcRect r, World world) {
    Define(n, r);
    Scale(n, 0, 0, world.xmax, world.ymax);
}

// The first steps of every screen: the card into its modes, graphics on.
void Begin() {
    card::InitCard();
    InitGraphics();
}

// The bottom lines are defined last, hint before comment.
void DefineTextLines() {
    Define(CardWindow::Hint, kHintLine);
    Define(CardWindow::Comment, kCommentLine);
}

// Dark gray itself, not through the colour map, in the full-screen viewport.
void PaintBackground() {
    graph::SetFillStyle(graph::SolidFill, graph::DarkGray);
    graph::Bar(0, 0, graph::GetMaxX(), graph::GetMaxY());
}

// InitCard has switched every relay off: their panel says so from the start, as the
// other panels do with their dark lamps.
void ShowRelaysOff() { ShowRelays(CardWindow::Relays, RelayStates{}); }

void DrawTextLines() {
    DrawTextPanel(CardWindow::Hint, " ");
    DrawTextPanel(CardWindow::Comment, " ");
    ShowTextLine(CardWindow::Hint, kHint);
}

}  // namespace

void ShowGeneralScreen() {
    Begin();
    Define(1, {0.23, 0.5, 0.41, 0.99});
    DefineScaled(2, {0.42, 0.68, 0.99, 0.99}, kMeterWorld);
    Define(3, {0.01, 0.056, 0.22, 0.99});
    Define(4, {0.23, 0.056, 0.41, 0.49});
    DefineScaled(5, {0.42, 0.36, 0.99, 0.67}, kGraphWorld);
    Define(6, {0.42, 0.056, 0.99, 0.35});
    DefineTextLines();
    PaintBackground();
    DrawInputPanel(1, kInputTitle);
    InitMeter(2, 5, "X"_cp, "Y"_cp, "A/D PRETVORNIK"_cp);
    DrawOutputPanel(3, "   IZHODI 12X"_cp);
    DrawMotorPanel(4, "   MOTORJI "_cp);
    InitTimeGraph(5, kTickIntervals, "T"_cp, "U"_cp, "D/A PRETVORNIK"_cp);
    DrawRelayPanel(6, kRelayTitle);
    ShowRelaysOff();
    DrawTextLines();
}

void ShowTrafficLightScreen() {
    Begin();
    Define(1, {0.02, 0.1, 0.3, 0.99});
    Define(3, {0.32, 0.1, 0.64, 0.99});
    Define(4, {0.67, 0.1, 0.99, 0.99});
    DefineTextLines();
    PaintBackground();
    DrawInputPanel(1, kInputTitle);
    DrawTrafficLight(3, "    SEMAFOR 1"_cp);
    DrawTrafficLight(4, "    SEMAFOR 2"_cp);
    DrawTextLines();
}

void ShowMeasurementScreen() {
    Begin();
    Define(1, {0.84, 0.056, 0.99, 0.345});
    DefineScaled(2, {0.505, 0.054, 0.83, 0.345}, kMeterWorld);
    DefineScaled(4, {0.01, 0.65, 0.99, 0.99}, kGraphWorld);
    DefineScaled(5, {0.01, 0.345, 0.99, 0.64}, kGraphWorld);
    Define(6, {0.01, 0.054, 0.495, 0.345});
    DefineTextLines();
    PaintBackground();
    DrawInputPanel(1, kInputTitle);
    InitMeter(2, 4, " "_cp, "Y"_cp, "MERILNIK NAPETOSTI"_cp);
    InitTimeGraph(4, kTickIntervals, "T"_cp, "U"_cp, "GRAF NAPETOSI NA VHODU A/D PRETVORNIKA"_cp);
    InitTimeGraph(5, kTickIntervals, "T"_cp, "U"_cp,
                  "GRAF NAPAJALNE NAPETOSI NA IZHODU D/A PRETVORNIKA"_cp);
    DrawRelayPanel(6, kRelayTitle);
    ShowRelaysOff();
    DrawTextLines();
}

}  // namespace display
