/*
 * Computes the place of each control and lamp from section tops and fixed pitches. Switches, lamps
 * and motors are numbered from 1, so the formulas subtract 1; coils and traffic lamps count from
 * 0.
 */
#include "cardpanel/layout.h"

namespace cardpanel {
namespace {

constexpr int kSwitchPitch = 26, kSwitchWidth = 16, kSwitchHeight = 22;
constexpr int kOutputsPerRow = 6, kOutputPitch = 32, kOutputRowPitch = 28;
constexpr int kRelayPitch = 48;
constexpr int kMotorPitch = 72, kCoilPitch = 11, kCoilSize = 8;
constexpr int kLightPitch = 48, kTrafficLampPitch = 16;

}  // namespace

Rect InputSwitch(int input) {
    // Centres the switch in its 26-pixel slot: switch 1 starts at 8 + 5 = 13, switch 8 at 195.
    return {8 + (input - 1) * kSwitchPitch + (kSwitchPitch - kSwitchWidth) / 2, kInputsTop + 12,
            kSwitchWidth, kSwitchHeight};
}

Rect AdcSlider() { return {16, kAnalogTop + 14, 193, 12}; }
Rect SourceSelector() { return {8, kAnalogTop + 42, 208, 13}; }
Rect MinusButton() { return {8, kAnalogTop + 59, 24, 13}; }
Rect PlusButton() { return {192, kAnalogTop + 59, 24, 13}; }
Rect TimeRow() { return {8, kAnalogTop + 59, 208, 13}; }

Point OutputLamp(int output) {
    const int index = output - 1;
    // Six lamps fill a row, so output 7 has index 6 and starts the second row, at x 32 and y 194.
    return {32 + index % kOutputsPerRow * kOutputPitch, kOutputsTop + 18 + index / kOutputsPerRow * kOutputRowPitch};
}

Point RelayLamp(int relay) { return {32 + (relay - 1) * kRelayPitch, kRelaysTop + 18}; }

Rect MotorCoil(int motor, int coil) {
    // The 20 pixels before the first coil hold the motor's label.
    return {8 + (motor - 1) * kMotorPitch + 20 + coil * kCoilPitch, kMotorsTop + 12, kCoilSize, kCoilSize};
}

Point TrafficLamp(int light, int lamp) {
    return {28 + (light - 1) * kLightPitch, kLightsTop + 20 + lamp * kTrafficLampPitch};
}

Rect DacBar() { return {kDacLeft, kLightsTop + 30, 96, 10}; }

Rect PauseButton() { return {88, kRunTop - 3, 72, 13}; }
Rect StepButton() { return {164, kRunTop - 3, 52, 13}; }

int RunLine(int line) { return kRunTop + 14 + line * 10; }

}  // namespace cardpanel
