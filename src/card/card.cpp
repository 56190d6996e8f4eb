#include "card/card.h"

#include "graph/graph.h"
#include "platform/host.h"

namespace card {

std::uint8_t SettleDelay = 2;
std::uint8_t StepDelay = 100;
std::array<std::uint8_t, 4> MotorPhase = {0, kPhaseOff, kPhaseOff, kPhaseOff};

namespace {

// What the D/A converter holds; InitCard's mode word clears its latch.
std::uint8_t dacByte = 0;

void Wait(std::uint32_t ms) { platform::TheHost().Delay(ms); }

std::uint8_t ReadSettled(std::uint16_t port) {
    const std::uint8_t value = platform::TheHost().Ports().In(port);
    Wait(SettleDelay);
    return value;
}

void WriteSettled(std::uint16_t port, std::uint8_t value) {
    platform::TheHost().Ports().Out(port, value);
    Wait(SettleDelay);
}

std::uint8_t LowByte(std::uint16_t value) { return static_cast<std::uint8_t>(value & 0xFF); }
std::uint8_t HighByte(std::uint16_t value) { return static_cast<std::uint8_t>(value >> 8); }

// Outputs, lamps and motors all share the two bytes of PPI 1's ports A and B.
void WriteOutputPorts(std::uint16_t value) {
    WriteSettled(kPortOutputsLow, LowByte(value));
    WriteSettled(kPortOutputsHigh, HighByte(value));
}

double RunSeconds() { return RunTicks / kTicksPerSecond; }

// The tools run tables with nothing shown: there no widget spends time on its geometry.
bool Drawing() { return graph::DrawingOutput() == graph::Output::Shown; }

bool Bit(std::uint16_t value, int bit) { return (value >> bit) & 1u; }

// A traffic light's lamps for its widget: 4 red, 2 yellow, 1 green.
std::uint16_t LampsOf(std::uint16_t value, int redBit) {
    return static_cast<std::uint16_t>(4 * Bit(value, redBit) + 2 * Bit(value, redBit + 4) +
                                      Bit(value, redBit + 8));
}

// A phase index outside 1..9 (MotorPhase is public) is taken as the all-off index.
std::uint8_t& Phase(std::uint8_t motor) {
    auto& phase = MotorPhase[motor];
    if (phase < 1 || phase > kPhaseOff) phase = kPhaseOff;
    return phase;
}

void Advance(std::uint8_t& phase, Direction direction) {
    if (direction == Direction::L) {
        phase = static_cast<std::uint8_t>(phase + 1 >= kPhaseOff ? 1 : phase + 1);
    } else {
        phase = static_cast<std::uint8_t>(phase - 1 == 0 ? 8 : phase - 1);
    }
}

// Motors 1 and 2 share 0x240, so each step of either rewrites both nibbles.
void WriteMotors12() {
    platform::TheHost().Ports().Out(
        kPortOutputsLow, static_cast<std::uint8_t>(PhaseTableLow[Phase(1)] |
                                                   PhaseTableHigh[Phase(2)]));
    Wait(StepDelay);
}

// Motor 1 moves before it writes; motors 2 and 3 write the pattern they stood at and move
// afterwards, so their first step writes all coils off.
void HalfStep(std::uint8_t motor, Direction direction) {
    switch (motor) {
    case 1:
        Advance(Phase(1), direction);
        WriteMotors12();
        break;
    case 2:
        WriteMotors12();
        Advance(Phase(2), direction);
        break;
    case 3:
        platform::TheHost().Ports().Out(kPortOutputsHigh, PhaseTableMotor3[Phase(3)]);
        Wait(StepDelay);
        Advance(Phase(3), direction);
        break;
    default: break;
    }
}

}  // namespace

std::uint8_t CalibratedDac(std::uint16_t value) {
    std::uint16_t hundredths = DacCalibration.front().hundredths;
    for (const auto& range : DacCalibration) {
        if (value >= range.from) hundredths = range.hundredths;
    }
    const std::uint32_t product = std::uint32_t{value} * hundredths / 100;
    return static_cast<std::uint8_t>(product >= 255 ? 255 : product);
}

double ByteToVolts(std::uint8_t value) { return value / 255.0 * kFullScaleVolts; }

void InitCardDriver() {
    SettleDelay = 2;
    StepDelay = 100;
    MotorPhase = {0, kPhaseOff, kPhaseOff, kPhaseOff};
    RunTicks = 1;
}

void InitCard() {
    auto& ports = platform::TheHost().Ports();
    ports.Out(kPortControl1, kControlWord1);
    Wait(kInitDelayMs);
    ports.Out(kPortControl2, kControlWord2);
    Wait(kInitDelayMs);
    ports.Out(kPortRelays, kRelayIdle);
    Wait(kInitDelayMs);
    dacByte = 0;
}

std::uint8_t ReadInputs() {
    const std::uint8_t bits = ReadSettled(kPortInputs);
    if (Drawing()) display::ShowInputs(CardWindow::Inputs, bits);
    return bits;
}

double ReadAnalog() {
    const double volts = ByteToVolts(ReadSettled(kPortAnalogIn));
    if (Drawing()) display::ShowMeter(CardWindow::Voltmeter, volts);
    return volts;
}

double ReadAnalogPlot() {
    const double volts = ByteToVolts(ReadSettled(kPortAnalogIn));
    if (Drawing()) display::PlotTimeGraph(CardWindow::AnalogGraph, RunSeconds(), volts);
    return volts;
}

void WriteOutputs(std::uint16_t value) {
    if (Drawing()) display::ShowOutputs(CardWindow::Outputs, value);
    WriteOutputPorts(value);
}

void WriteLights(std::uint16_t value) {
    if (Drawing()) {
        display::ShowTrafficLight(CardWindow::TrafficLight1, LampsOf(value, 0));
        display::ShowTrafficLight(CardWindow::TrafficLight2, LampsOf(value, 1));
    }
    WriteOutputPorts(value);
}

void WriteRelays(std::uint8_t bits) {
    // Only the relay bits reach the port; bits 0, 1 and 3 are always high.
    WriteSettled(kPortRelays, static_cast<std::uint8_t>((bits & 0xF0) | kRelayIdle));
    if (!Drawing()) return;
    display::RelayStates states{};
    for (int relay = 1; relay <= 4; ++relay) {
        states[static_cast<std::size_t>(relay - 1)] = Bit(bits, 3 + relay) ? 1 : 0;
    }
    display::ShowRelays(CardWindow::Relays, states);
}

void StepMotor(std::uint8_t motor, Direction direction, std::uint16_t count) {
    if (motor < 1 || motor > 3) return;
    // The lamp of the motor that moved last stays lit.
    if (Drawing()) display::ShowMotors(CardWindow::Motors, static_cast<std::uint16_t>(1u << (motor - 1)));
    for (std::uint16_t step = 0; step < count; ++step) HalfStep(motor, direction);
}

void WriteAnalog(std::uint16_t value) {
    dacByte = CalibratedDac(value);
    WriteSettled(kPortAnalogOut, dacByte);
    PlotAnalogOutput();
    // The D/A graph is 30 s wide; start it again once a point fell past its edge.
    if (RunTicks > kGraphWidthTicks) RunTicks = 0;
}

void PlotAnalogOutput() {
    if (Drawing()) display::PlotTimeGraph(CardWindow::DacGraph, RunSeconds(), ByteToVolts(dacByte));
}

}  // namespace card
