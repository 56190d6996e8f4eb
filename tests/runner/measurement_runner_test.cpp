#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "card/card.h"
#include "display/display_fixture.h"
#include "graph/graph.h"
#include "runner/runner.h"
#include "runner/runner_fixture.h"

namespace runner_testing {
namespace {

using tables::MeasurementField;
using tables::MeasurementRow;
using Lines = std::vector<std::string>;

const MeasurementRow kEndRow = Measurement({{MeasurementField::Komentar, "KONEC"}});

bool IsAnalogRead(const Access& access) {
    return access.port.direction == cardsim::PortAccess::Direction::In && access.port.port == card::kPortAnalogIn;
}

using MeasurementRunnerTest = RunnerTest;

TEST_F(MeasurementRunnerTest, RowSwitchesRelaysSetsTheConverterThenMeasuresForItsTime) {
    const MeasurementRow measuring = Measurement(
        {{MeasurementField::R1, "1"}, {MeasurementField::DAiz, "1"}},
        {{MeasurementField::Vrednost, 6}, {MeasurementField::Cas, 10.0}});
    const MeasurementRow untimed = Measurement(
        {{MeasurementField::R2, "1"}, {MeasurementField::DAiz, "1"}}, {{MeasurementField::Vrednost, 12}});
    textui::TDosStream& stream = Table<MeasurementRow>({measuring, untimed, kEndRow});
    card.SetAnalogVolts(6.0);
    // At the second row's input read, past InitCard and the first row's read.
    PressKeyWhen([&] { return accesses.back().port.port == card::kPortInputs && accesses.size() > 4; });

    runner::RunMeasurementTable(stream);

    const std::vector<Access> run = RunAccesses();
    ASSERT_GT(run.size(), 3u);
    // trunc(6 x 255 / 12) = 127, which the calibration makes 130.
    EXPECT_EQ(Lines({Line(run[0].port), Line(run[1].port), Line(run[2].port)}),
              Lines({"in 252 00", "out 242 1B", "out 251 82"}));
    std::size_t reads = 0;
    while (3 + reads < run.size() && IsAnalogRead(run[3 + reads])) ++reads;
    const std::size_t afterPhase = 3 + reads;
    // Two conversions per cycle, each with its 2 ms settle time, for the 183 ticks that
    // 10 s take (183 / 18.2 > 10).
    EXPECT_EQ(reads % 2, 0u);
    EXPECT_NEAR(static_cast<double>(reads), 2 * 10055 / 4.0, 2 * 14.0);
    for (std::size_t i = 4; i < afterPhase; ++i) ASSERT_EQ(run[i].port.ms - run[i - 1].port.ms, 2u) << i;
    ASSERT_LT(afterPhase, run.size());
    EXPECT_EQ(run[afterPhase].uptimeTicks, 183u);
    // The untimed row: relay 2 alone, 12 V calibrated to 232, no measuring; then the end row.
    const Lines lines = RunLines();
    EXPECT_EQ(Lines(lines.begin() + static_cast<std::ptrdiff_t>(afterPhase), lines.end()),
              Lines({"in 252 00", "out 242 2B", "out 251 E8", "in 252 00", "out 242 0B"}));
}

struct ConditionCase {
    const char* name;
    MeasurementRow row;
    std::uint8_t inputs;
    bool runs;

    friend void PrintTo(const ConditionCase& c, std::ostream* out) { *out << c.name; }
};

class MeasurementConditionTest : public RunnerTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(MeasurementConditionTest, ActionsRunOnlyWhenInputsOneAndTwoHold) {
    const ConditionCase& c = GetParam();
    MeasurementRow row = c.row;
    row.SetText(MeasurementField::R1, "1");
    textui::TDosStream& stream = Table<MeasurementRow>({row, kEndRow});
    card.SetInputs(c.inputs);
    PressKeyWhen([&] { return !RunAccesses().empty(); });

    runner::RunMeasurementTable(stream);

    const std::string read = "in 252 " + Hex(c.inputs);
    const Lines rowLines = c.runs ? Lines{read, "out 242 1B"} : Lines{read};
    EXPECT_EQ(RunLines(), Concat({rowLines, {read, "out 242 0B"}}));
}

const ConditionCase kConditionCases[] = {
    {"NoCondition", Measurement({}), 0x00, true},
    {"InputOneOn", Measurement({{MeasurementField::V1, "1"}}), 0x01, true},
    {"InputOneOnRequiredButOff", Measurement({{MeasurementField::V1, "1"}}), 0x00, false},
    {"InputTwoOff", Measurement({{MeasurementField::V2, "0"}}), 0x01, true},
    {"InputTwoOffRequiredButOn", Measurement({{MeasurementField::V2, "0"}}), 0x02, false},
    // Not checked, so a letter is a condition that never holds.
    {"LetterNeverHolds", Measurement({{MeasurementField::V1, "x"}}), 0x01, false},
};
INSTANTIATE_TEST_SUITE_P(Rows, MeasurementConditionTest, ::testing::ValuesIn(kConditionCases),
                         [](const auto& test) { return std::string(test.param.name); });

// One D/A write at the start of a long measuring row: both graphs keep their curves for as
// long as the row measures, their time axes starting again at the left edge every 30 s.
TEST_F(MeasurementRunnerTest, BothGraphsKeepPlottingThroughALongRow) {
    for (const double seconds : {20.0, 40.0, 60.0, 100.0}) {
        SCOPED_TRACE(seconds);
        textui::TDosStream& stream = Table<MeasurementRow>(
            {Measurement({{MeasurementField::DAiz, "1"}}, {{MeasurementField::Vrednost, 6}, {MeasurementField::Cas, seconds}}),
             kEndRow});
        card.SetAnalogVolts(5.0);
        card::RunTicks = 0;
        const double analog = card::ByteToVolts(cardsim::VoltsToByte(5.0));
        const double dac = card::ByteToVolts(card::CalibratedDac(127));
        // Looked at 5 s before the row ends, a second behind the newest points.
        const double lookAt = seconds - 5, shownAt = std::fmod(lookAt - 1, 30.0);
        int analogPixel = -1, dacPixel = -1;
        WatchAccesses([&](const Access&) {
            if (analogPixel >= 0 || card::RunTicks / card::kTicksPerSecond < lookAt) return;
            analogPixel = display_testing::WorldPixel(display::CardWindow::AnalogGraph, shownAt, analog);
            dacPixel = display_testing::WorldPixel(display::CardWindow::DacGraph, shownAt, dac);
        });
        PressKeyWhen([&] { return analogPixel >= 0; });

        runner::RunMeasurementTable(stream);
        WatchAccesses(nullptr);

        EXPECT_EQ(analogPixel, graph::Yellow);
        EXPECT_EQ(dacPixel, graph::Yellow);
    }
}

}  // namespace
}  // namespace runner_testing
