#pragma once
// The card the program drives: the simulated card (default) or the real one at its ports
// (DRONVIK_CARD=ports).
#include <memory>
#include <string>

#include "platform/ports.h"

namespace cardsim {
class SimulatedCard;
}

namespace app {

class CardSetup {
public:
    virtual ~CardSetup() = default;
    virtual platform::PortBus& Bus() = 0;
    // The simulated card, or nullptr for the real one.
    virtual cardsim::SimulatedCard* Simulation() = 0;
    // The headless script's card items: `inputs HEX`, `adc VOLTS`, `trace PATH`, ..., and
    // `pause`, `resume`, `step` for a run on the card.
    void RegisterScriptItems();
};

// Reads DRONVIK_CARD; nullptr with a one-line reason in `error` when the card cannot be had.
// `traced` keeps every port access (the headless host's `trace` item needs it).
std::unique_ptr<CardSetup> OpenCard(bool traced, std::string* error);

}  // namespace app
