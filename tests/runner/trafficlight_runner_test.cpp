/*
 * Runs traffic light tables on the simulated card and compares every port access of the run, in
 * order, with the expected lines. Each test writes its rows with the end row last, sets the
 * condition for the key press and then calls the runner, which returns once the key has led it to
 * the end row. The condition has to be set before that call, because the test gets control back
 * only when the run is over.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "card/card.h"
#include "runner/runner.h"
#include "runner/runner_fixture.h"

namespace runner_testing {
namespace {

using tables::TrafficLightField;
using tables::TrafficLightRow;
using Lines = std::vector<std::string>;

// A row that runs makes three accesses: it reads the inputs, then writes the low and the high byte
// of the lamps. The word 0x201 gives "out 240 01" and "out 241 02".
Lines Lamps(std::uint8_t inputs, std::uint16_t lightWord) {
    return {"in 252 " + Hex(inputs), "out 240 " + Hex(static_cast<std::uint8_t>(lightWord & 0xFF)),
            "out 241 " + Hex(static_cast<std::uint8_t>(lightWord >> 8))};
}

// Both lights red: the safe state.
const TrafficLightRow kEndRow = TrafficLight(
    {{TrafficLightField::Komentar, "KONEC"}, {TrafficLightField::RD1, "1"}, {TrafficLightField::RD2, "1"}});
// RD1 is bit 0 and RD2 is bit 1.
constexpr std::uint16_t kEndRowLamps = 0x03;

// Bit k-1 of `inputs` is input k, so 0x0D has input 2 off and inputs 1, 3 and 4 on. When `runs` is
// false, lightWord is not looked at.
struct LampCase {
    const char* name;
    TrafficLightRow row;
    std::uint8_t inputs;
    bool runs;
    std::uint16_t lightWord;

    // GoogleTest finds this by argument lookup and prints the name where it would otherwise dump
    // the bytes of the struct.
    friend void PrintTo(const LampCase& c, std::ostream* out) { *out << c.name; }
};

class TrafficLightRowTest : public RunnerTest, public ::testing::WithParamInterface<LampCase> {};

TEST_P(TrafficLightRowTest, RowSetsEveryLampOfBothLightsWhenItsInputsHold) {
    const LampCase& c = GetParam();
    textui::TDosStream& stream = Table<TrafficLightRow>({c.row, kEndRow});
    card.SetInputs(c.inputs);
    // The key comes with the row's first access, the reading of the inputs. The row still
    // finishes, and the end row follows without a second pass.
    PressKeyWhen([&] { return !RunAccesses().empty(); });

    runner::RunTrafficLightTable(stream);

    // A row whose inputs do not hold leaves only its reading of the inputs and writes no lamp.
    const Lines row = c.runs ? Lamps(c.inputs, c.lightWord) : Lines{"in 252 " + Hex(c.inputs)};
    EXPECT_EQ(RunLines(), Concat({row, Lamps(c.inputs, kEndRowLamps)}));
}

// Together the cases fix the lamp bits: RU1 is 0x10, RU2 0x20, ZE1 0x100 and ZE2 0x200. A row
// without lamps still writes both bytes, as zeros.
const LampCase kLampCases[] = {
    {"RedOneGreenTwo", TrafficLight({{TrafficLightField::RD1, "1"}, {TrafficLightField::ZE2, "1"}}), 0, true, 0x201},
    {"BothYellow", TrafficLight({{TrafficLightField::RU1, "1"}, {TrafficLightField::RU2, "1"}}), 0, true, 0x30},
    {"RedTwoGreenOne", TrafficLight({{TrafficLightField::RD2, "1"}, {TrafficLightField::ZE1, "1"}}), 0, true, 0x102},
    {"NoLampSwitchesAllOff", TrafficLight({}), 0, true, 0},
    {"InputTwoOffWhileOff", TrafficLight({{TrafficLightField::V2, "0"}, {TrafficLightField::RD1, "1"}}), 0x0D, true, 1},
    {"InputTwoOffWhileOn", TrafficLight({{TrafficLightField::V2, "0"}, {TrafficLightField::RD1, "1"}}), 0x02, false, 0},
    {"InputFourOn", TrafficLight({{TrafficLightField::V4, "1"}, {TrafficLightField::ZE2, "1"}}), 0x08, true, 0x200},
};
INSTANTIATE_TEST_SUITE_P(Rows, TrafficLightRowTest, ::testing::ValuesIn(kLampCases),
                         [](const auto& test) { return std::string(test.param.name); });

using TrafficLightRunnerTest = RunnerTest;

TEST_F(TrafficLightRunnerTest, LampsHoldForTheRowsTimeThenTheNextRowFollows) {
    TrafficLightRow held = TrafficLight({{TrafficLightField::RD1, "1"}, {TrafficLightField::ZE2, "1"}},
                                        {{TrafficLightField::Cas, 5.0}});
    TrafficLightRow untimed = TrafficLight({{TrafficLightField::RU1, "1"}});
    textui::TDosStream& stream = Table<TrafficLightRow>({held, untimed, kEndRow});
    // The fourth access is the second row's input reading, so the key cannot cut the first row's
    // time short.
    PressKeyWhen([&] { return RunAccesses().size() > 3; });

    runner::RunTrafficLightTable(stream);

    EXPECT_EQ(RunLines(), Concat({Lamps(0, 0x201), Lamps(0, 0x10), Lamps(0, kEndRowLamps)}));
    const std::vector<Access> run = RunAccesses();
    // Three rows of three accesses each. The test stops here on another count, because the indexes
    // below would then be wrong or out of range.
    ASSERT_EQ(run.size(), 9u);
    // 91 ticks are exactly 5.0 s, which is not yet past the time; the next tick ends the wait.
    EXPECT_EQ(run[3].uptimeTicks, 92u) << "92 / 18.2 is the first count past 5.0 s";
    // Access 5 is the untimed row's last write and access 6 the end row's reading. A single tick
    // lasts about 55 ms, so 3 ms leaves no room for one.
    EXPECT_LE(run[6].port.ms - run[5].port.ms, 3u) << "a row without time does not wait";
}

TEST_F(TrafficLightRunnerTest, LampFieldTooLongIsCutAndReportedWithTheTone) {
    TrafficLightRow wrong = TrafficLight({{TrafficLightField::RU1, "10"}});
    textui::TDosStream& stream = Table<TrafficLightRow>({wrong, kEndRow});
    // Waits until the tone has ended, not merely begun. The test for an empty list must come
    // first, since back() needs an element.
    PressKeyWhen([&] { return !host().Tones().empty() && host().Tones().back().endMs != 0; });

    runner::RunTrafficLightTable(stream);

    ASSERT_EQ(host().Tones().size(), 1u);
    EXPECT_EQ(host().Tones()[0].hz, 220);
    // "10" is cut to "1", so the row lights RU1 once before the halt, and the key then leads to
    // the end row.
    EXPECT_EQ(RunLines(), Concat({Lamps(0, 0x10), Lamps(0, kEndRowLamps)}));
}

}  // namespace
}  // namespace runner_testing
