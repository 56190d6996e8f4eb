#pragma once
// What the panel's controls do to the simulated card's outside world.
#include "cardsim/simulatedcard.h"

namespace cardpanel {

inline constexpr double kVoltsStep = 0.05;  // one wheel notch

void ToggleInput(cardsim::SimulatedCard& card, int input);  // 1..8
// The A/D set by hand to `volts`, on the 0.05 V grid within 0-12 V.
void SetManualVolts(cardsim::SimulatedCard& card, double volts);
// The hand-set voltage `notches` steps from what the A/D sees now.
void TurnManualVolts(cardsim::SimulatedCard& card, int notches);
// manual -> D/A -> lag -> sine -> triangle -> manual.
void NextSource(cardsim::SimulatedCard& card);
// The lag's time constant or the wave's period `steps` places along its ladder.
void StepTime(cardsim::SimulatedCard& card, int steps);
// Whether the present source has a time to set.
bool HasTime(const cardsim::AnalogWiring& wiring);

}  // namespace cardpanel
