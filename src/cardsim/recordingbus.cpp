#include "cardsim/recordingbus.h"

#include "platform/host.h"

namespace cardsim {

// The time is the program's moment of the access, before a board's round trip.
std::uint8_t RecordingBus::In(std::uint16_t port) {
    const std::uint32_t ms = platform::TheHost().NowMs();
    const std::uint8_t value = bus_.In(port);
    trace_.push_back({ms, PortAccess::Direction::In, port, value});
    return value;
}

void RecordingBus::Out(std::uint16_t port, std::uint8_t value) {
    trace_.push_back({platform::TheHost().NowMs(), PortAccess::Direction::Out, port, value});
    bus_.Out(port, value);
}

}  // namespace cardsim
