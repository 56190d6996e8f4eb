#pragma once
// The interface card driver: the only code that touches the card. Every operation reaches
// the card through platform::TheHost().Ports() and redraws its widget on the process
// screen through the fixed window numbers of CardWindow.
#include <array>
#include <cstdint>

#include "card/ticks.h"
#include "display/widgets.h"
#include "platform/cardports.h"

namespace card {

// The port map, the card's own (platform/cardports.h).
using platform::kPortOutputsLow, platform::kPortOutputsHigh, platform::kPortRelays, platform::kPortControl1,
    platform::kPortAnalogIn, platform::kPortAnalogOut, platform::kPortInputs, platform::kPortControl2;

// Mode 0, ports A, B and C all outputs.
inline constexpr std::uint8_t kControlWord1 = 0x80;
// Mode 0, port A and all of port C inputs, port B output.
inline constexpr std::uint8_t kControlWord2 = 0x99;
// Bits 0, 1 and 3 of the relay port are always written as 1; all relays off.
inline constexpr std::uint8_t kRelayIdle = 0x0B;
// Pause after each of InitCard's three writes.
inline constexpr std::uint32_t kInitDelayMs = 3;

// The widget windows the driver draws into are display::CardWindow's.
namespace CardWindow = display::CardWindow;

// Driver state, set once at program start and kept across runs.
extern std::uint8_t SettleDelay;                 // ms after every access but motor steps
extern std::uint8_t StepDelay;                   // ms after every motor half-step
extern std::array<std::uint8_t, 4> MotorPhase;   // [1..3] index into the phase tables, 9 = off

// Half-step coil patterns indexed 1..8; index 9 switches all coils off (index 0 unused).
inline constexpr std::array<std::uint8_t, 10> PhaseTableLow = {
    0x00, 0x05, 0x01, 0x09, 0x08, 0x0A, 0x02, 0x06, 0x04, 0x00};
inline constexpr std::array<std::uint8_t, 10> PhaseTableHigh = {
    0x00, 0x50, 0x10, 0x90, 0x80, 0xA0, 0x20, 0x60, 0x40, 0x00};
inline constexpr std::array<std::uint8_t, 10> PhaseTableMotor3 = PhaseTableLow;
inline constexpr std::uint8_t kPhaseOff = 9;

// D/A correction: the factor, in hundredths, for each range of input values, from `from`
// up to the next range's `from`. Hundredths keep products like 45 x 1.40 whole.
struct CalibrationRange {
    std::uint16_t from;
    std::uint16_t hundredths;
};
inline constexpr std::array<CalibrationRange, 13> DacCalibration = {{
    {0, 180}, {20, 150}, {40, 140}, {60, 130}, {80, 115}, {100, 108}, {120, 103},
    {140, 100}, {160, 99}, {180, 97}, {200, 95}, {220, 93}, {240, 91}}};
// The byte WriteAnalog sends for `value`, after calibration and clamping to 255.
std::uint8_t CalibratedDac(std::uint16_t value);

// Both converters span 0-12 V over 0-255.
inline constexpr double kFullScaleVolts = 12.0;
double ByteToVolts(std::uint8_t value);

// The D/A graph is 30 s wide: past this many RunTicks, WriteAnalog starts it again.
inline constexpr std::uint16_t kGraphWidthTicks = 547;

enum class Direction : char { L = 'L', D = 'D' };

// The driver's program-start state: the delays, every motor at its all-off index, and
// RunTicks at 1.
void InitCardDriver();

// Sets both 8255 modes and switches every relay off; the mode words clear the outputs.
void InitCard();
std::uint8_t ReadInputs();
double ReadAnalog();
// Reads the A/D converter and adds a point at RunTicks to the A/D time graph.
double ReadAnalogPlot();
void WriteOutputs(std::uint16_t value);
// Lamp bits: light 1 red/yellow/green = bits 0/4/8, light 2 = bits 1/5/9.
void WriteLights(std::uint16_t value);
// Relay k is bit 3+k; bits 0-3 are ignored.
void WriteRelays(std::uint8_t bits);
void StepMotor(std::uint8_t motor, Direction direction, std::uint16_t count);
void WriteAnalog(std::uint16_t value);
// Adds a point at RunTicks to the D/A time graph with the value the converter holds (the
// last one written, 0 V after InitCard), touching no port: a measuring row keeps both
// graphs running, not only the A/D one.
void PlotAnalogOutput();

}  // namespace card
