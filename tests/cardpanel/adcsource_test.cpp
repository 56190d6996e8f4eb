// The script's adc-source item wires the simulated card's A/D input.
#include <gtest/gtest.h>

#include "app/cardsetup.h"
#include "cardsim/simulatedcard.h"
#include "platform/headless/script.h"
#include "support/headless_fixture.h"

namespace app {
namespace {

using Source = cardsim::AnalogWiring::Source;
using Args = std::vector<std::string>;

// Opens a simulated card through the card setup, registers the script items and calls the
// adc-source handler directly, then reads the resulting wiring back from the simulation.
// Registration has to come before Run, which looks the verb up by name on each call. The handler's
// second argument tells carrying a line out (true) from only checking it (false); an empty reply
// means the line was accepted, and a refusal replies with the usage text.
class AdcSourceTest : public testing_support::HeadlessTest {
protected:
    AdcSourceTest() {
        std::string error;
        setup = OpenCard(true, &error);
        EXPECT_TRUE(setup) << error;
        setup->RegisterScriptItems();
    }
    std::string Run(const Args& args, bool run = true) {
        const platform::ScriptVerbHandler* handler = platform::FindScriptVerb("adc-source");
        return handler ? (*handler)(args, run) : "no adc-source item";
    }
    const cardsim::AnalogWiring& Wiring() { return setup->Simulation()->Wiring(); }

    std::unique_ptr<CardSetup> setup;
};

TEST_F(AdcSourceTest, WiresTheNamedSource) {
    struct Case {
        Args args;
        Source source;
        double lagSeconds, periodSeconds;
    };
    // The rows run in order on one card, so the expected times include what earlier rows left
    // behind. After "lag 2.5", "sine 30" changes only periodSeconds and lagSeconds stays 2.5;
    // "triangle 0.5" then replaces the period the sine had set. Moving a row changes what the
    // later ones must expect.
    const Case cases[] = {
        {{"dac"}, Source::Dac, 1, 10},          {{"lag", "2.5"}, Source::Lag, 2.5, 10},
        {{"sine", "30"}, Source::Sine, 2.5, 30}, {{"triangle", "0.5"}, Source::Triangle, 2.5, 0.5},
        {{"lag", "10"}, Source::Lag, 10, 0.5},   {{"manual"}, Source::Manual, 10, 0.5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), "") << c.args[0];
        EXPECT_EQ(Wiring().source, c.source) << c.args[0];
        EXPECT_DOUBLE_EQ(Wiring().lagSeconds, c.lagSeconds) << c.args[0];
        EXPECT_DOUBLE_EQ(Wiring().periodSeconds, c.periodSeconds) << c.args[0];
    }
}

TEST_F(AdcSourceTest, ManualReturnsToTheLastAdcVolts) {
    const platform::ScriptVerbHandler* adc = platform::FindScriptVerb("adc");
    ASSERT_TRUE(adc);
    EXPECT_EQ((*adc)({"7.5"}, true), "");
    EXPECT_EQ(Run({"dac"}), "");
    // Nothing has written the D/A, so the input reads 0 V here. The 7.5 V further down can then
    // only come from the value the adc item left.
    EXPECT_DOUBLE_EQ(setup->Simulation()->AnalogVolts(), 0.0);
    EXPECT_EQ(Run({"manual"}), "");
    EXPECT_DOUBLE_EQ(setup->Simulation()->AnalogVolts(), 7.5);
}

TEST_F(AdcSourceTest, RefusesWhatIsNotASourceAndChangesNothing) {
    const Args bad[] = {{},          {"lag"},          {"lag", "0.05"}, {"lag", "11"},     {"sine", "0.4"},
                        {"sine", "601"}, {"triangle", "5s"}, {"dac", "1"},  {"manual", "3"}, {"square", "5"},
                        {"lag", ""}, {"sine", "nan"}};
    for (const Args& args : bad) {
        EXPECT_EQ(Run(args, false).rfind("usage: adc-source", 0), 0u) << (args.empty() ? "" : args[0]);
        EXPECT_EQ(Run(args, true).rfind("usage: adc-source", 0), 0u);
        EXPECT_EQ(Wiring(), cardsim::AnalogWiring());
    }
}

TEST_F(AdcSourceTest, CheckingALineWiresNothing) {
    EXPECT_EQ(Run({"sine", "5"}, false), "");
    EXPECT_EQ(Wiring().source, Source::Manual);
}

}  // namespace
}  // namespace app
