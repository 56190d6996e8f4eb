#pragma once
// The card the program drives: the simulated card (default), the real one at its ports
// (DRONVIK_CARD=ports) or the USB board (DRONVIK_CARD=board or board:DEVICE).
#include <memory>
#include <string>
#include <vector>

#include "platform/ports.h"

namespace cardsim {
class SimulatedCard;
class RecordingBus;
struct PortAccess;
}  // namespace cardsim

namespace platform {
class BoardBus;
class Host;
}  // namespace platform

namespace app {

class CardSetup {
public:
    virtual ~CardSetup() = default;
    virtual platform::PortBus& Bus() = 0;
    // The simulated card, or nullptr for the real one.
    virtual cardsim::SimulatedCard* Simulation() = 0;
    // Every access so far, oldest first; nullptr when they are not kept.
    virtual const std::vector<cardsim::PortAccess>* Trace() const = 0;
    // Looks after the card on `host` while the program runs (a board that stops answering).
    virtual void Watch(platform::Host& /*host*/) {}
    // The USB board, or nullptr for the other cards.
    virtual const platform::BoardBus* Board() const { return nullptr; }
    // The headless script's card items: `inputs HEX`, `adc VOLTS`, `trace PATH`, ..., and
    // `pause`, `resume`, `step` for a run on the card.
    void RegisterScriptItems();
};

// A card behind a bus of its own (the real ports, the board), recorded when traced.
class ExternalCardSetup : public CardSetup {
public:
    ExternalCardSetup(std::unique_ptr<platform::PortBus> ports, bool traced);
    ~ExternalCardSetup() override;
    platform::PortBus& Bus() override;
    cardsim::SimulatedCard* Simulation() override { return nullptr; }
    const std::vector<cardsim::PortAccess>* Trace() const override;

protected:
    // The card's own bus, without the recording.
    platform::PortBus& Ports() { return *ports_; }

private:
    std::unique_ptr<platform::PortBus> ports_;
    std::unique_ptr<cardsim::RecordingBus> recording_;
};

// Reads DRONVIK_CARD; nullptr with a one-line reason in `error` when the card cannot be had.
// `traced` keeps every port access (the headless host's `trace` item needs it).
std::unique_ptr<CardSetup> OpenCard(bool traced, std::string* error);

}  // namespace app
