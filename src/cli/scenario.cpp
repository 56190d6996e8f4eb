/*
 * Turns the text of a scenario into timed events. ParseScenario cuts the text into lines and hands
 * those that are neither blank nor comments to TakeLine, which appends one event or returns what
 * is wrong. The first wrong line ends the parse, so a caller gets the whole scenario or nothing.
 */
#include "cli/scenario.h"

#include <algorithm>
#include <sstream>
#include <variant>

#include "cli/options.h"

namespace cli {

namespace {

// The latest time a run can be told: the tools' longest --for.
constexpr double kLongestSeconds = 1e6;

std::optional<std::string> TakeLine(std::string_view line, int number, ParsedScenario& scenario) {
    std::istringstream words{std::string(line)};
    std::string time, verb;
    words >> time >> verb;
    std::vector<std::string> args;
    for (std::string word; words >> word;) args.push_back(word);
    const auto seconds = ParseNumber(time);
    if (!seconds || *seconds < 0 || *seconds > kLongestSeconds)
        return "expected a time in seconds (0 to 1000000) first, found " + time;
    TimedEvent event;
    // Rounds to the nearest millisecond: 0.0006 s gives 0.6 + 0.5 = 1.1, so 1 ms. The range test
    // above keeps the result at 1,000,000,000 or less, which fits in 32 bits.
    event.ms = static_cast<std::uint32_t>(*seconds * 1000 + 0.5);
    event.line = number;
    if (verb == "stop") {
        if (!args.empty()) return std::string("stop takes nothing after it");
    } else if (cardsim::IsCardItem(verb)) {
        auto change = cardsim::ParseCardItem(verb, args);
        if (const auto* usage = std::get_if<std::string>(&change)) return *usage;
        event.change = std::move(std::get<cardsim::CardChange>(change));
    } else {
        return verb.empty() ? std::string("expected an item after the time")
                            : "unknown item: " + verb + " (inputs, adc, adc-source or stop)";
    }
    scenario.events.push_back(std::move(event));
    return std::nullopt;
}

}  // namespace

std::optional<ParsedScenario> ParseScenario(std::string_view text, ScenarioError& error) {
    ParsedScenario scenario;
    text = WithoutByteOrderMark(text);
    int number = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before the skip below, so that blank and comment lines keep the numbers in step
        // with the file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') continue;
        if (auto problem = TakeLine(line, number, scenario)) {
            error = {number, *problem};
            return std::nullopt;
        }
    }
    // An unstable sort could swap two lines of one time, and with them the order in which their
    // changes reach the card.
    std::stable_sort(scenario.events.begin(), scenario.events.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.ms < b.ms; });
    return scenario;
}

}  // namespace cli
