// A scenario either is refused at a line it has or gives its events in time order.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cli/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    cli::ScenarioError error;
    const auto scenario = cli::ParseScenario(text, error);
    if (!scenario) {
        if (error.line < 1 || error.message.empty()) std::abort();
        return 0;
    }
    for (std::size_t i = 1; i < scenario->events.size(); ++i)
        if (scenario->events[i].ms < scenario->events[i - 1].ms) std::abort();
    return 0;
}
