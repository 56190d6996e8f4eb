#pragma once
// What the board simulator's buttons and A/D input do over time: the run scenario's
// `TIME inputs HEX` and `TIME adc VOLTS` lines (docs/tools.md), TIME in seconds from the
// simulator's start. Blank lines and lines starting with `#` are skipped.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace boardsim {

struct InputChange {
    std::uint64_t micros = 0;
    std::optional<std::uint8_t> inputs;  // bit k-1 = input k on
    std::optional<double> volts;         // at the card's A/D input, 0-12 V
};

// In time order, lines of one time in file order; nullopt with "LINE: message" in `error`.
std::optional<std::vector<InputChange>> ParseInputScript(std::string_view text, std::string& error);

}  // namespace boardsim
