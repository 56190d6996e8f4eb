// How runs end: every stop cause leaves the card in the end row's state, a request to quit
// waits neither for the running row's time nor for its error tone, and no row time outlasts
// the tick counter.
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "card/ticks.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "runner/runner.h"
#include "runner/runner_fixture.h"
#include "runner/sequence.h"

namespace runner_testing {
namespace {

using tables::GeneralField;
using tables::MeasurementField;
using tables::TrafficLightField;

constexpr double kRowSeconds = 60;
constexpr std::uint32_t kStopMs = 1000;  // the stop comes a second into the timed row

enum class Cause { Key, CloseRequest, TerminationSignal };
enum class Kind { General, TrafficLight, Measurement };

struct StopCase {
    const char* name;
    Cause cause;
    Kind kind;
    friend void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }
};

// What the end row leaves on the card: outputs (lamps) and relays.
using CardState = std::pair<std::uint16_t, std::uint8_t>;

class RunEndTest : public RunnerTest, public ::testing::WithParamInterface<StopCase> {
protected:
    ~RunEndTest() override {
        runner::SetRowObserver(nullptr);
        std::signal(SIGTERM, SIG_DFL);
    }

    // A timed row with something on, then an end row that sets something else.
    CardState RunWithEndRow(Kind kind) {
        switch (kind) {
        case Kind::General: {
            tables::GeneralRow timed = OutputRow(0x001);
            timed.SetText(GeneralField::R1, "1");
            timed.SetValue(GeneralField::Cas, kRowSeconds);
            tables::GeneralRow end = OutputRow(0x800, "KONEC");
            end.SetText(GeneralField::R2, "1");
            runner::RunGeneralTable(Table<tables::GeneralRow>({timed, end}));
            return {0x800, 0x02};
        }
        case Kind::TrafficLight:
            runner::RunTrafficLightTable(Table<tables::TrafficLightRow>(
                {TrafficLight({{TrafficLightField::RD1, "1"}, {TrafficLightField::ZE2, "1"}},
                              {{TrafficLightField::Cas, kRowSeconds}}),
                 TrafficLight({{TrafficLightField::Komentar, "KONEC"}, {TrafficLightField::RD1, "1"},
                               {TrafficLightField::RD2, "1"}})}));
            return {0x003, 0x00};
        case Kind::Measurement:
            runner::RunMeasurementTable(Table<tables::MeasurementRow>(
                {Measurement({{MeasurementField::R1, "1"}}, {{MeasurementField::Cas, kRowSeconds}}),
                 Measurement({{MeasurementField::Komentar, "KONEC"}, {MeasurementField::R2, "1"}})}));
            return {0x000, 0x02};
        }
        return {};
    }

    void Stop(Cause cause) {
        switch (cause) {
        case Cause::Key: host().PushKey(platform::kbEsc); break;
        case Cause::CloseRequest: host().PushEvent(platform::InputEvent::QuitRequest()); break;
        case Cause::TerminationSignal: std::raise(SIGTERM); break;
        }
    }
};

TEST_P(RunEndTest, EveryStopLeavesTheCardInTheEndRowsState) {
    const StopCase& c = GetParam();
    platform::InstallQuitSignals();
    std::uint32_t endRowMs = 0;
    runner::SetRowObserver([&](const runner::ExecutedRow& row) {
        if (row.comment.starts_with("KONEC")) endRowMs = row.startMs;
    });
    ActWhen([&] { return host().NowMs() >= kStopMs; }, [&] { Stop(c.cause); });

    const CardState endState = RunWithEndRow(c.kind);

    EXPECT_EQ(CardState(card.Outputs(), card.Relays()), endState);
    ASSERT_GT(endRowMs, kStopMs) << "the end row ran";
    if (c.cause == Cause::Key)
        EXPECT_GE(endRowMs, kRowSeconds * 1000) << "a key waits for the end of the row";
    else
        EXPECT_LT(endRowMs, kStopMs + 1000) << "a request to quit cuts the row short";
}

const StopCase kStopCases[] = {
    {"GeneralKey", Cause::Key, Kind::General},
    {"GeneralCloseRequest", Cause::CloseRequest, Kind::General},
    {"GeneralSignal", Cause::TerminationSignal, Kind::General},
    {"TrafficLightKey", Cause::Key, Kind::TrafficLight},
    {"TrafficLightCloseRequest", Cause::CloseRequest, Kind::TrafficLight},
    {"TrafficLightSignal", Cause::TerminationSignal, Kind::TrafficLight},
    {"MeasurementKey", Cause::Key, Kind::Measurement},
    {"MeasurementCloseRequest", Cause::CloseRequest, Kind::Measurement},
    {"MeasurementSignal", Cause::TerminationSignal, Kind::Measurement},
};
INSTANTIATE_TEST_SUITE_P(Causes, RunEndTest, ::testing::ValuesIn(kStopCases),
                         [](const auto& test) { return std::string(test.param.name); });

using RowErrorToneTest = RunnerTest;

TEST_F(RowErrorToneTest, ARequestToQuitCutsItShort) {
    tables::GeneralRow wrong = OutputRow(1);
    wrong.SetText(GeneralField::V3, "11");
    ActWhen([&] { return !host().Tones().empty(); },
            [&] { host().PushEvent(platform::InputEvent::QuitRequest()); });

    runner::RunGeneralTable(Table<tables::GeneralRow>({wrong, OutputRow(0x800, "KONEC")}));

    ASSERT_EQ(host().Tones().size(), 1u);
    EXPECT_LT(host().Tones()[0].endMs - host().Tones()[0].startMs, 100u);
    EXPECT_EQ(card.Outputs(), 0x800);
}

using TimedPhaseLimitTest = RunnerTest;

// UptimeTicks holds 999,999,999 at most: a longer phase ends there instead of never.
TEST_F(TimedPhaseLimitTest, APhaseLongerThanTheTickCounterEndsAtItsLastCount) {
    for (double seconds : {5.5e7, 1e9, 1e38}) {
        runner::TimedPhase phase(seconds);
        card::SetUptimeTicks(card::kUptimeWrap - 2);
        EXPECT_FALSE(phase.Over()) << seconds;
        card::SetUptimeTicks(card::kUptimeWrap - 1);
        EXPECT_TRUE(phase.Over()) << seconds;
    }
    runner::TimedPhase within(5.4e7);  // 982,800,000 ticks and one: timed as always
    card::SetUptimeTicks(982'800'000);
    EXPECT_FALSE(within.Over());
    card::SetUptimeTicks(982'800'001);
    EXPECT_TRUE(within.Over());
}

}  // namespace
}  // namespace runner_testing
