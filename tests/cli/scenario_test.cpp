/*
 * Checks how scenario text is parsed: bad text must be refused with a line number and a message,
 * and good text must give events ordered by time. The second test also applies the parsed changes
 * to a simulated card, so it covers what the events do as well as their order.
 */
#include "cli/scenario.h"

#include <gtest/gtest.h>

#include "cardsim/simulatedcard.h"
#include "platform/headless/headless_host.h"

namespace cli {
namespace {

TEST(Scenario, BadLinesAreRefusedWithTheirNumber) {
    const std::pair<const char*, ScenarioError> cases[] = {
        {"1 inputs 01\nx inputs 01", {2, "expected a time in seconds (0 to 1000000) first, found x"}},
        {"-1 stop", {1, "expected a time in seconds (0 to 1000000) first, found -1"}},
        {"nan stop", {1, "expected a time in seconds (0 to 1000000) first, found nan"}},
        {"1 stop\ninf stop", {2, "expected a time in seconds (0 to 1000000) first, found inf"}},
        {"2e6 stop", {1, "expected a time in seconds (0 to 1000000) first, found 2e6"}},
        {"1 adc nan", {1, "usage: adc VOLTS (0 to 12)"}},
        {"# a remark\n\n2.5", {3, "expected an item after the time"}},
        {"1 press Esc", {1, "unknown item: press (inputs, adc, adc-source or stop)"}},
        {"1 inputs 1FF", {1, "usage: inputs HEX (00 to FF)"}},
        {"1 adc 13", {1, "adc: 13 is out of range: 0 to 12 V"}},
        {"1 adc -0.5", {1, "adc: -0.5 is out of range: 0 to 12 V"}},
        {"1 adc 2 V", {1, "usage: adc VOLTS (0 to 12)"}},
        {"1 adc-source lag 20", {1, "usage: adc-source manual|dac|lag SECONDS (0.1 to 10)|sine SECONDS|triangle SECONDS (0.5 to 600)"}},
        {"1 stop now", {1, "stop takes nothing after it"}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        ScenarioError error;
        EXPECT_FALSE(ParseScenario(text, error));
        EXPECT_EQ(error.line, expected.line);
        EXPECT_EQ(error.message, expected.message);
    }
}

// Lines may come in any order; they play by time, and lines of one time in file order.
TEST(Scenario, EventsPlayInTimeOrder) {
    ScenarioError error;
    // The tab before the first item and its CRLF ending must not disturb parsing.
    const auto scenario = ParseScenario("\t3 stop\r\n0.5 inputs 03\n0.5 inputs 01\n0 adc 2.5\n1.25 adc-source dac\n", error);
    ASSERT_TRUE(scenario) << error.message;
    std::vector<std::uint32_t> times;
    for (const TimedEvent& event : scenario->events) times.push_back(event.ms);
    EXPECT_EQ(times, (std::vector<std::uint32_t>{0, 500, 500, 1250, 3000}));
    EXPECT_FALSE(scenario->events.back().change);  // the stop key

    platform::HeadlessHost host;  // the card's sources keep time by the host
    platform::SetHost(&host);
    cardsim::SimulatedCard card;
    // Stops short of the last event, the stop, which has no change to call.
    for (std::size_t i = 0; i + 1 < scenario->events.size(); ++i) scenario->events[i].change(card);
    // Both 0.5 s events set the inputs, 03 and then 01, so 01 remains only if file order is kept.
    EXPECT_EQ(card.Inputs(), 0x01);
    EXPECT_EQ(card.Wiring().source, cardsim::AnalogWiring::Source::Dac);
    // The host is a local, so the global pointer must not outlive it.
    platform::SetHost(nullptr);
}

}  // namespace
}  // namespace cli
