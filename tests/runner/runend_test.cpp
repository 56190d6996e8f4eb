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
#include "platform/headless/script.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "runner/runner.h"
#include "runner/runner_fixture.h"
#include "runner/sequence.h"
#include "runstatus/runpause.h"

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

using LongRowTest = RunnerTest;

// Rows of 5e7 s and more with the stop key pending, as `dronvik run --for 1` leaves them:
// each ends at its last tick, the longest at the last count the counter holds, without
// taking the ticks one at a time (the test's time limit would stop that).
TEST_F(LongRowTest, EndsAtItsLastTickAtOnce) {
    const std::pair<double, std::uint32_t> rows[] = {{5e7, 910'000'001}, {1e9, card::kUptimeWrap - 1}};
    for (const auto& [seconds, endTick] : rows) {
        SCOPED_TRACE(seconds);
        accesses.clear();
        tables::TrafficLightRow timed, end;
        timed.SetText(TrafficLightField::ZE1, "1");
        timed.SetValue(TrafficLightField::Cas, seconds);
        end.SetText(TrafficLightField::RD1, "1");
        end.SetText(TrafficLightField::Komentar, "KONEC");
        PressKeyWhen([&] { return RunAccesses().size() == 3; });  // the row's lamps are on
        runner::RunTrafficLightTable(Table<tables::TrafficLightRow>({timed, end}));
        const std::vector<Access> run = RunAccesses();
        ASSERT_EQ(run.size(), 6u);
        EXPECT_EQ(Line(run[3].port), "in 252 00") << "the end row's read of the inputs";
        EXPECT_EQ(run[3].uptimeTicks, endTick);
        EXPECT_EQ(Line(run[4].port), "out 240 01") << "the end row's red lamp";
    }
}

// In virtual time a row's wait goes on in one sleep; a pause in the middle of it still
// holds the row's clock, and the row ends as much later as the pause lasted.
TEST_F(LongRowTest, APauseInTheRowHoldsItsClock) {
    constexpr std::uint32_t kStopTick = 182;
    // The start of the end row from the start of the run on the program's clock, which
    // stands still during a pause, and how long the host held the program.
    const auto endRowStart = [&](bool pause) {
        accesses.clear();
        tables::TrafficLightRow timed, end;
        timed.SetText(TrafficLightField::ZE1, "1");
        timed.SetValue(TrafficLightField::Cas, 100);
        end.SetText(TrafficLightField::Komentar, "KONEC");
        if (pause) {
            // 30 s on the script resumes the run, and its key then stops it after the row.
            platform::RegisterScriptVerb("resume", [](const std::vector<std::string>&, bool run) {
                if (run) runner::ResumeRun();
                return std::string();
            });
            std::string error;
            const auto script = platform::ParseScript("wait 30000\nresume\nSpace\n", &error);
            EXPECT_TRUE(script) << error;
            if (script) host().SetScript(*script);
            ActWhen([] { return card::ReadUptimeTicks() == kStopTick; }, [] { runner::PauseRun(); });
        } else {
            PressKeyWhen([] { return card::ReadUptimeTicks() == kStopTick; });
        }
        const auto held = [&] { return (host().NowMicros() - host().ProgramMicros()) / 1000; };
        const std::uint64_t startMs = host().NowMs(), heldBefore = held();
        runner::RunTrafficLightTable(Table<tables::TrafficLightRow>({timed, end}));
        const std::vector<Access> run = RunAccesses();
        const std::uint64_t heldMs = held() - heldBefore;
        if (run.size() < 3) return std::pair<std::uint64_t, std::uint64_t>{};
        EXPECT_EQ(run.back().uptimeTicks, 1821u) << "the row ran its full time";
        return std::pair{run[run.size() - 3].port.ms - startMs - heldMs, heldMs};  // its read of the inputs
    };
    const auto [straight, notHeld] = endRowStart(false);
    EXPECT_GT(straight, 100'000u);
    EXPECT_EQ(notHeld, 0u);
    const auto [paused, heldMs] = endRowStart(true);
    EXPECT_GT(heldMs, 20'000u);
    // Within a tick: the second run starts at another point between two ticks.
    EXPECT_NEAR(static_cast<double>(paused), static_cast<double>(straight), 55);
}

}  // namespace
}  // namespace runner_testing
