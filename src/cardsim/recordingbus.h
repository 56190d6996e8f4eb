#pragma once
// Any card's port bus with its accesses recorded as the simulated card records its own, so
// that a run on the real card or the USB board can be traced too (docs/cardtrace.md).
#include <string>
#include <vector>

#include "cardsim/simulatedcard.h"

namespace cardsim {

class RecordingBus final : public platform::PortBus {
public:
    explicit RecordingBus(platform::PortBus& bus) : bus_(bus) {}

    std::uint8_t In(std::uint16_t port) override;
    void Out(std::uint16_t port, std::uint8_t value) override;

    const std::vector<PortAccess>& Trace() const { return trace_; }

private:
    platform::PortBus& bus_;
    std::vector<PortAccess> trace_;
};

}  // namespace cardsim
