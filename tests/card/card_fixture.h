#pragma once
// The driver on a simulated card in virtual time, with the driver's program-start state.
#include <vector>

#include "card/card.h"
#include "cardsim/simulatedcard.h"
#include "support/headless_fixture.h"

namespace card {

class CardDriverTest : public testing_support::HeadlessTest {
protected:
    CardDriverTest() {
        host().SetPorts(&simulated);
        display::InitDisplay();
        InitCardDriver();
    }
    ~CardDriverTest() override { host().SetPorts(nullptr); }

    // The accesses since the last call, with times counted from then.
    std::vector<cardsim::PortAccess> TakeAccesses() {
        std::vector<cardsim::PortAccess> accesses = simulated.Trace();
        for (auto& access : accesses) access.ms -= since_;
        simulated.ClearTrace();
        since_ = host().NowMs();
        return accesses;
    }
    // Milliseconds since the last TakeAccesses; ask before taking them.
    std::uint32_t Elapsed() { return host().NowMs() - since_; }

    cardsim::SimulatedCard simulated;

private:
    std::uint32_t since_ = 0;
};

inline cardsim::PortAccess Out(std::uint32_t ms, std::uint16_t port, std::uint8_t value) {
    return {ms, cardsim::PortAccess::Direction::Out, port, value};
}
inline cardsim::PortAccess In(std::uint32_t ms, std::uint16_t port, std::uint8_t value) {
    return {ms, cardsim::PortAccess::Direction::In, port, value};
}

}  // namespace card

namespace cardsim {
// Failures print accesses as trace lines.
inline void PrintTo(const PortAccess& access, std::ostream* out) {
    *out << FormatTraceLine(access);
}
}  // namespace cardsim
