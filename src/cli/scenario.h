#pragma once
// A run scenario (docs/tools.md): timed lines `TIME ITEM`, TIME in seconds of the run and
// ITEM one of the headless script's card items (`inputs HEX`, `adc VOLTS`,
// `adc-source ...`) or `stop`, the key that stops the run. Blank lines and lines starting
// with `#` are skipped; a UTF-8 byte-order mark, as Windows editors write one, too.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cardsim/carditems.h"

namespace cli {

struct TimedEvent {
    std::uint32_t ms = 0;
    cardsim::CardChange change;  // empty for the stop key
    int line = 0;                // of the scenario, from 1
};

struct ParsedScenario {
    std::vector<TimedEvent> events;  // in time order; lines of one time in file order
};

struct ScenarioError {
    int line = 0;
    std::string message;
};

// The events, or the first bad line with what is wrong in it.
std::optional<ParsedScenario> ParseScenario(std::string_view text, ScenarioError& error);

}  // namespace cli
