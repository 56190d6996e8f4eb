/*
 * Turns the panel's control actions into new inputs, volts or wiring on the simulated card. Volts
 * snap to a fixed grid, while times climb a ladder of rungs through Stepped and Rung. The wiring
 * functions copy the card's wiring, change one field and set the whole back, so the other settings
 * carry over.
 */
#include "cardpanel/controls.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "cardsim/sources.h"

namespace cardpanel {
namespace {

using Source = cardsim::AnalogWiring::Source;

// Rounder steps than a fixed increment across two decades.
constexpr std::array<double, 12> kLagLadder = {0.1, 0.2, 0.3, 0.5, 0.7, 1, 1.5, 2, 3, 5, 7, 10};
constexpr std::array<double, 15> kPeriodLadder = {0.5, 1, 2, 3, 5, 7, 10, 15, 20, 30, 45, 60, 120, 300, 600};
// Stops rounding error from costing a step: from 0.6999999999, up goes to 1 and not to 0.7 again.
constexpr double kTolerance = 1e-9;

// One rung up or down from `value`, which need not lie on the ladder (the script sets any).
double Rung(std::span<const double> ladder, double value, bool up) {
    if (up) {
        // The first rung above the value wins, so 0.4 goes up to 0.5 and, by the reverse search
        // below, down to 0.3.
        auto next = std::find_if(ladder.begin(), ladder.end(), [&](double r) { return r > value + kTolerance; });
        return next == ladder.end() ? ladder.back() : *next;
    }
    auto below = std::find_if(ladder.rbegin(), ladder.rend(), [&](double r) { return r < value - kTolerance; });
    return below == ladder.rend() ? ladder.front() : *below;
}

double Stepped(std::span<const double> ladder, double value, int steps) {
    // More steps than rungs only reach the end; a wild wheel count costs nothing.
    const auto rungs = static_cast<int>(ladder.size());
    // Clamped before abs, because the smallest int has no positive counterpart.
    const int count = std::abs(std::clamp(steps, -rungs, rungs));
    for (int i = 0; i < count; ++i) value = Rung(ladder, value, steps > 0);
    return value;
}

}  // namespace

void ToggleInput(cardsim::SimulatedCard& card, int input) {
    if (input < 1 || input > 8) return;
    card.SetInputs(static_cast<std::uint8_t>(card.Inputs() ^ (1u << (input - 1))));
}

void SetManualVolts(cardsim::SimulatedCard& card, double volts) {
    // Rounds to whole grid steps: 3.17 V is 63.4 steps, becomes 63 and is set as 3.15 V.
    const double grid = std::round(std::clamp(volts, 0.0, cardsim::kMaxVolts) / kVoltsStep);
    card.SetAnalogVolts(grid * kVoltsStep);
}

void TurnManualVolts(cardsim::SimulatedCard& card, int notches) {
    SetManualVolts(card, card.AnalogVolts() + notches * kVoltsStep);
}

void NextSource(cardsim::SimulatedCard& card) {
    cardsim::AnalogWiring wiring = card.Wiring();
    switch (wiring.source) {
    case Source::Manual: wiring.source = Source::Dac; break;
    case Source::Dac: wiring.source = Source::Lag; break;
    case Source::Lag: wiring.source = Source::Sine; break;
    case Source::Sine: wiring.source = Source::Triangle; break;
    case Source::Triangle:
    case Source::Other: wiring.source = Source::Manual; break;
    }
    card.SetAnalogWiring(wiring);
}

void StepTime(cardsim::SimulatedCard& card, int steps) {
    cardsim::AnalogWiring wiring = card.Wiring();
    // Each kind of time has its own ladder; a source without a time gets its wiring back
    // unchanged.
    if (wiring.source == Source::Lag) wiring.lagSeconds = Stepped(kLagLadder, wiring.lagSeconds, steps);
    else if (HasTime(wiring)) wiring.periodSeconds = Stepped(kPeriodLadder, wiring.periodSeconds, steps);
    card.SetAnalogWiring(wiring);
}

bool HasTime(const cardsim::AnalogWiring& wiring) {
    return wiring.source == Source::Lag || wiring.source == Source::Sine || wiring.source == Source::Triangle;
}

}  // namespace cardpanel
