/*
 * Turns the text of an input script into a time-ordered list of changes for the simulated card.
 * Each line that is neither blank nor a comment goes through ParseLine, which fills one change or
 * returns a message. The first bad line ends the parse with its number in `error`, so a caller
 * gets the whole script or nothing.
 */
#include "boardsim/inputscript.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/numbers.h"

namespace boardsim {
namespace {

std::optional<std::string> ParseLine(const std::string& line, InputChange& change) {
    std::istringstream words(line);
    std::string time, item, value, extra;
    words >> time >> item >> value >> extra;
    const auto seconds = platform::ParseDouble(time);
    // Written as !(>= 0) so that a NaN fails too; the cap keeps the count at or below 1e12
    // microseconds.
    if (!seconds || !(*seconds >= 0) || *seconds > 1e6) return "bad time: " + time;
    change.micros = static_cast<std::uint64_t>(std::llround(*seconds * 1e6));
    if (value.empty() || !extra.empty()) return "expected TIME inputs HEX or TIME adc VOLTS";
    if (item == "inputs") {
        // With value non-empty, at most two hex digits keep stoul from throwing and the result
        // within a byte.
        if (value.size() > 2 || value.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return "inputs takes two hex digits: " + value;
        change.inputs = static_cast<std::uint8_t>(std::stoul(value, nullptr, 16));
        return std::nullopt;
    }
    if (item == "adc") {
        const auto volts = platform::ParseDouble(value);
        if (!volts || !(*volts >= 0 && *volts <= 12)) return "adc takes 0 to 12 volts: " + value;
        change.volts = *volts;
        return std::nullopt;
    }
    return "unknown item: " + item;
}

}  // namespace

std::optional<std::vector<InputChange>> ParseInputScript(std::string_view text, std::string& error) {
    std::vector<InputChange> changes;
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        InputChange change;
        if (auto problem = ParseLine(line, change)) {
            error = std::to_string(number) + ": " + *problem;
            return std::nullopt;
        }
        changes.push_back(change);
    }
    // Two changes at 1.5 s must keep their file order, which a plain sort would not promise.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const InputChange& a, const InputChange& b) { return a.micros < b.micros; });
    return changes;
}

}  // namespace boardsim
