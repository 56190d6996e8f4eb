#pragma once
// The instrument panels of the process screens. Every widget lives in one numbered window:
// Draw paints it once with every lamp dark, Show recolours its lamps after a card access
// (the first Show after a Draw always draws).
// The card driver reaches all its widgets through this header.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "display/charts.h"    // PlotTimeGraph
#include "display/graphics.h"  // SelectWindow
#include "display/meter.h"     // ShowMeter

namespace display {

// The fixed window numbers through which the card driver updates the widgets.
namespace CardWindow {
inline constexpr int Inputs = 1;         // ShowInputs
inline constexpr int Voltmeter = 2;      // ShowMeter
inline constexpr int Outputs = 3;        // ShowOutputs
inline constexpr int TrafficLight1 = 3;  // ShowTrafficLight
inline constexpr int Motors = 4;         // ShowMotors
inline constexpr int TrafficLight2 = 4;  // ShowTrafficLight
inline constexpr int AnalogGraph = 4;    // PlotTimeGraph of the A/D readings
inline constexpr int DacGraph = 5;       // PlotTimeGraph of the D/A values
inline constexpr int Relays = 6;         // ShowRelays
inline constexpr int Comment = 10;       // ShowComment
inline constexpr int Hint = 11;
}  // namespace CardWindow

using RelayStates = std::array<std::uint8_t, 4>;  // relay 1..4: 0 off, else on

void DrawInputPanel(int window, std::string_view title);
void ShowInputs(int window, std::uint8_t bits);  // bit k-1 = input k

void DrawOutputPanel(int window, std::string_view title);
void ShowOutputs(int window, std::uint16_t bits);  // bit k-1 = output k, k = 1..12

void DrawRelayPanel(int window, std::string_view title);
void ShowRelays(int window, const RelayStates& states);

void DrawMotorPanel(int window, std::string_view title);
void ShowMotors(int window, std::uint16_t mask);  // bit k-1 = motor k

void DrawTrafficLight(int window, std::string_view title);
void ShowTrafficLight(int window, std::uint16_t lamps);  // 1 green, 2 yellow, 4 red

void DrawTextPanel(int window, std::string_view text);
void ShowTextLine(int window, std::string_view text);
void ShowComment(std::string_view text);  // ShowTextLine on the comment window
// The hint line drawn anew with `text`; the comment line's erasing is left alone.
void ShowHint(std::string_view text);
// The text the hint line shows now.
const std::string& HintShown();
// How many characters a text line of window n shows whole; the rest is clipped.
std::size_t TextLineCapacity(int window);

// What ShowOutputs and ShowRelays last drew, which they skip drawing again; empty at
// program start and after the panel was drawn.
std::optional<std::uint16_t> LastOutputsShown();
std::optional<RelayStates> LastRelaysShown();

}  // namespace display
