/*
 * Runs small tables of general rows against a simulated card and checks port traffic, outputs,
 * screen and timing against what the rows ask for. A run test builds its table, sets the card's
 * inputs and arms a condition that presses a key, or queues an event, before calling
 * RunGeneralTable, because that call returns only when the run has been stopped. Results come from
 * the accesses recorded during the run, or from row observers and access watchers called while it
 * goes on. In the row-order cases each row writes its own number to the outputs, so the recorded
 * words trace the path through calls and returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "card/card.h"
#include "display/display_fixture.h"
#include "display/screens.h"
#include "display/widgets.h"
#include "graph/graph.h"
#include "platform/input.h"
#include "runner/rowcheck.h"
#include "runner/runner.h"
#include "runner/runner_fixture.h"
#include "runner/runstate.h"
#include "runner/sequence.h"
#include "runstatus/runstatus.h"

namespace runner_testing {
namespace {

using tables::GeneralField;
using tables::GeneralRow;
using Lines = std::vector<std::string>;

// What an executed row without D/A and motors does on the card.
Lines Executed(std::uint8_t inputs, std::uint8_t relayBits, std::uint16_t outputs) {
    // The relay port carries 0x0B besides the relay bits, and the output word goes out low byte
    // first. Executed(0, 0x10, 0x800) stands for in 252 00, out 242 1B, out 240 00, out 241 08.
    return {"in 252 " + Hex(inputs), "out 242 " + Hex(static_cast<std::uint8_t>(relayBits | 0x0B)),
            "out 240 " + Hex(static_cast<std::uint8_t>(outputs & 0xFF)),
            "out 241 " + Hex(static_cast<std::uint8_t>(outputs >> 8))};
}

// The comment text KONEC is what makes a row the end row; its outputs stay on the card after the
// run, so tests give it a distinctive word such as 0x800.
GeneralRow EndRow(std::uint16_t outputs = 0) { return OutputRow(outputs, "KONEC"); }

using GeneralRunnerTest = RunnerTest;

// The end row is not part of the loop: the passes go from row 4 back to row 1, and the end row
// runs once, after the key.
TEST_F(GeneralRunnerTest, RowsLoopBeforeTheEndRowUntilAKeyRunsTheEndRow) {
    GeneralRow end = EndRow(0x800);
    end.SetText(GeneralField::R1, "1");
    textui::TDosStream& stream = Table<GeneralRow>({OutputRow(1), OutputRow(2), OutputRow(4), OutputRow(8), end});
    PressKeyWhen([&] { return Writes(card::kPortOutputsLow, 0x04) == 3; });  // row 3 of pass 3

    runner::RunGeneralTable(stream);

    // The key comes as row 3 of the third pass writes its outputs, so that row completes, row 4 is
    // left out and the end row follows. Relay 1 of the end row appears as bit 0x10 on the relay
    // port.
    const Lines pass = Concat({Executed(0, 0, 1), Executed(0, 0, 2), Executed(0, 0, 4), Executed(0, 0, 8)});
    EXPECT_EQ(RunLines(), Concat({pass, pass, Executed(0, 0, 1), Executed(0, 0, 2), Executed(0, 0, 4),
                                  Executed(0, 0x10, 0x800)}));
    EXPECT_EQ(host().Mode(), platform::VideoMode::Text);
    EXPECT_FALSE(host().EventPending()) << "the key that stopped the run is read";
}

// A row's conditions with the card's state they are tested against. readsAnalog and runs are kept
// apart because a row may read the analog input and still not run.
struct ConditionCase {
    const char* name;
    GeneralRow row;
    std::uint8_t inputs;
    double volts;
    bool readsAnalog;
    bool runs;

    friend void PrintTo(const ConditionCase& c, std::ostream* out) { *out << c.name; }
};

// Adds an analog condition to the given texts: ADvh switches the reading on, and the row holds
// between Sp, 2 V, and Zg, 4 V. Callers may widen the window afterwards by setting Zg again.
GeneralRow Window(std::initializer_list<std::pair<GeneralField, std::string_view>> texts) {
    GeneralRow row = General(texts, {{GeneralField::Sp, 2.0}, {GeneralField::Zg, 4.0}});
    row.SetText(GeneralField::ADvh, "1");
    return row;
}

class GeneralConditionTest : public RunnerTest, public ::testing::WithParamInterface<ConditionCase> {};

// The inputs are read in every case. An analog condition is read even when an input has already
// failed, as AnalogHoldsInputWrong expects, so a failed input does not save the A/D access.
TEST_P(GeneralConditionTest, ActionsRunOnlyWhenTheConditionsHold) {
    const ConditionCase& c = GetParam();
    GeneralRow row = c.row;
    // The row's one action: output 1 on, seen as "out 240 01", tells a row that ran from one that
    // was passed over.
    row.SetText(GeneralField::I1, "1");
    textui::TDosStream& stream = Table<GeneralRow>({row, EndRow()});
    card.SetInputs(c.inputs);
    card.SetAnalogVolts(c.volts);
    // The key is pressed at the run's first port access, so the end row follows row 1 whether or
    // not its conditions held.
    PressKeyWhen([&] { return !RunAccesses().empty(); });

    runner::RunGeneralTable(stream);

    Lines expected = {"in 252 " + Hex(c.inputs)};
    if (c.readsAnalog) expected.push_back("in 250 " + Hex(cardsim::VoltsToByte(c.volts)));
    if (c.runs) expected = Concat({expected, {"out 242 0B", "out 240 01", "out 241 00"}});
    EXPECT_EQ(RunLines(), Concat({expected, Executed(c.inputs, 0, 0)}));
    if (!c.runs) {
        // Passed over at once: the end row's input read follows the settle time of the last read.
        const std::vector<Access> run = RunAccesses();
        // expected holds row 1's accesses only, so its size is the index of the end row's input
        // read. For a failed input without analog that is 1, and the gap measured is between
        // accesses 0 and 1.
        const std::size_t next = expected.size();
        ASSERT_LT(next, run.size());
        EXPECT_LE(run[next].port.ms - run[next - 1].port.ms, 3u);
    }
}

// The analog cases lie just outside the 2 V to 4 V window, at 1.9 and 4.1, and inside it at 3.0.
// Where readsAnalog is false the volts are not looked at.
const ConditionCase kConditionCases[] = {
    {"InputOneRequiredOnIsOff", General({{GeneralField::V1, "1"}}), 0x00, 0, false, false},
    {"InputOneRequiredOnIsOn", General({{GeneralField::V1, "1"}}), 0x01, 0, false, true},
    {"InputTwoRequiredOffIsOn", General({{GeneralField::V2, "0"}}), 0x02, 0, false, false},
    {"TwoInputsBothRight", General({{GeneralField::V1, "1"}, {GeneralField::V8, "0"}}), 0x01, 0, false, true},
    {"OneOfTwoInputsWrong", General({{GeneralField::V1, "1"}, {GeneralField::V8, "1"}}), 0x01, 0, false, false},
    {"LetterInAnInputTestsNothing", General({{GeneralField::V1, "x"}}), 0x00, 0, false, true},
    {"AnalogBelowTheWindow", Window({}), 0x00, 1.9, true, false},
    {"AnalogInTheWindow", Window({}), 0x00, 3.0, true, true},
    {"AnalogAboveTheWindow", Window({}), 0x00, 4.1, true, false},
    {"InputAndAnalogBothHold", Window({{GeneralField::V1, "1"}}), 0x01, 3.0, true, true},
    {"InputHoldsAnalogOutside", Window({{GeneralField::V1, "1"}}), 0x01, 4.5, true, false},
    {"AnalogHoldsInputWrong", Window({{GeneralField::V1, "1"}}), 0x00, 3.0, true, false},
};
INSTANTIATE_TEST_SUITE_P(Rows, GeneralConditionTest, ::testing::ValuesIn(kConditionCases),
                         [](const auto& test) { return std::string(test.param.name); });

// What arrives during the timed phase besides the passing of time.
enum class Disturbance { None, MouseEvent, KeyDuringPhase };

struct PhaseCase {
    const char* name;
    double seconds;
    // Uptime tick count at the first access after the timed phase.
    std::uint32_t endTick;
    Disturbance disturbance;

    friend void PrintTo(const PhaseCase& c, std::ostream* out) { *out << c.name; }
};

class TimedPhaseTest : public RunnerTest, public ::testing::WithParamInterface<PhaseCase> {};

// The phase ends at the first tick count n with n / 18.2 > seconds; a queued mouse event
// or a pending key neither cuts it short nor makes it spin.
TEST_P(TimedPhaseTest, EndsAtTheFirstTickPastItsTime) {
    const PhaseCase& c = GetParam();
    GeneralRow timed = OutputRow(1);
    timed.SetValue(GeneralField::Cas, c.seconds);
    textui::TDosStream& stream = Table<GeneralRow>({timed, EndRow()});
    // The input read, the relay byte and the two output bytes. Access 4 is therefore the first one
    // after the phase: the end row's if a key is already waiting, otherwise row 1's again in the
    // next pass.
    constexpr std::size_t kRowOneAccesses = 4;
    // A tick count above zero with row 1's four accesses done puts the key inside the phase. In
    // the other cases the key waits until the phase is over, so that it cannot influence the end
    // being measured.
    if (c.disturbance == Disturbance::KeyDuringPhase)
        PressKeyWhen([&] { return RunAccesses().size() == kRowOneAccesses && card::ReadUptimeTicks() > 0; });
    else
        PressKeyWhen([&] { return RunAccesses().size() > kRowOneAccesses; });
    // Queued before the run, so the event is already waiting when the phase begins.
    if (c.disturbance == Disturbance::MouseEvent)
        host().PushEvent(platform::InputEvent::Mouse(platform::InputEvent::Type::MouseMove, 40, 12, 0));

    runner::RunGeneralTable(stream);

    const std::vector<Access> run = RunAccesses();
    ASSERT_GT(run.size(), kRowOneAccesses);
    EXPECT_EQ(Line(run[kRowOneAccesses - 1].port), "out 241 00");
    EXPECT_EQ(run[kRowOneAccesses].uptimeTicks, c.endTick);
}

// At 18.2 ticks a second, 18 ticks are 0.989 s and 19 are 1.044 s, so 1 s ends at tick 19. For 5
// s, tick 91 is exactly 5.0 s and not yet past it, which leaves 92.
const PhaseCase kPhaseCases[] = {
    {"OneSecond", 1.0, 19, Disturbance::None},
    {"FiveSeconds", 5.0, 92, Disturbance::None},
    {"HalfSecond", 0.5, 10, Disturbance::None},
    {"MouseEventQueued", 5.0, 92, Disturbance::MouseEvent},
    {"KeyPressedDuringThePhase", 5.0, 92, Disturbance::KeyDuringPhase},
};
INSTANTIATE_TEST_SUITE_P(Rows, TimedPhaseTest, ::testing::ValuesIn(kPhaseCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Row 2 also names a motor but has no time, so it must show only its four ordinary accesses and no
// steps.
TEST_F(GeneralRunnerTest, MotorsStepOncePerCycleOfTheTimedPhaseOnly) {
    GeneralRow stepping = General({{GeneralField::M1, "1L"}, {GeneralField::M3, "1d"}}, {{GeneralField::Cas, 0.5}});
    GeneralRow untimed = OutputRow(2);
    untimed.SetText(GeneralField::M2, "1L");
    textui::TDosStream& stream = Table<GeneralRow>({stepping, untimed, EndRow()});
    PressKeyWhen([&] { return Writes(card::kPortOutputsLow, 0x02) == 1; });

    runner::RunGeneralTable(stream);

    // Motor 1 moves and then writes; motor 3 writes where it stood (all off at first).
    const Lines cycles = {"out 240 05", "out 241 00", "out 240 01", "out 241 04", "out 240 09", "out 241 06"};
    // Motor 1 writes port 240 and motor 3 port 241, one write each per cycle. With 100 ms between
    // writes a cycle takes 200 ms: two cycles fall short of the 0.5 s phase, so a third is run.
    EXPECT_EQ(RunLines(), Concat({Executed(0, 0, 0), cycles, Executed(0, 0, 2), Executed(0, 0, 0)}));
    const std::vector<Access> run = RunAccesses();
    ASSERT_GE(run.size(), 10u);
    // Accesses 0 to 3 are the row's own and 4 to 9 the six motor writes, so the loop compares each
    // step with the one before it.
    for (std::size_t i = 5; i < 10; ++i) EXPECT_EQ(run[i].port.ms - run[i - 1].port.ms, 100u) << i;
}

// A key during a 5 s phase of motor steps: the stop waits for the phase to end, as ever,
// but says so from the first step after the key.
TEST_F(GeneralRunnerTest, AStopIsShownAtOnceAndKeepsItsTiming) {
    GeneralRow stepping = General({{GeneralField::M1, "1L"}}, {{GeneralField::Cas, 5.0}});
    textui::TDosStream& stream = Table<GeneralRow>({stepping, EndRow()});
    // Copies the hint window's pixels so that two moments can be compared without knowing the text
    // shown.
    const auto hintPixels = [&] {
        const display::WorldWindow& w = display::GetWorldWindow(display::CardWindow::Hint);
        std::vector<int> pixels;
        for (int y = w.PixTop; y <= w.PixBottom; ++y)
            for (int x = w.PixLeft; x <= w.PixRight; ++x) pixels.push_back(host().Frame().At(x, y));
        return pixels;
    };
    std::vector<int> idleHint;
    std::optional<std::uint32_t> keyMs, shownMs;
    WatchAccesses([&](const Access& access) {
        // The first access comes well before the key, which waits for tick 20, so this picture
        // shows the hint line without a stop.
        if (idleHint.empty()) idleHint = hintPixels();
        // Only the first access that finds the stop reported is timed; later ones would make the
        // delay look longer.
        if (keyMs && !shownMs && runner::CurrentRunStatus().stopping) {
            shownMs = access.port.ms;
            EXPECT_NE(hintPixels(), idleHint) << "the hint line tells of the stop";
        }
    });
    PressKeyWhen([&] {
        // Tick 20 is about 1.1 s into the run, well inside the 5 s phase.
        if (card::ReadUptimeTicks() < 20) return false;
        keyMs = host().NowMs();
        return true;
    });

    runner::RunGeneralTable(stream);
    // The watcher refers to this test's local variables, so it is taken off before they go out of
    // scope.
    WatchAccesses(nullptr);

    ASSERT_TRUE(keyMs && shownMs);
    // One 100 ms motor step plus one tick of about 55 ms, rounded up to 56.
    EXPECT_LE(*shownMs - *keyMs, 100u + 56u) << "within the motor step and tick after the key";
    const auto endRow = std::find_if(accesses.begin(), accesses.end(), [](const Access& a) { return a.rowCounter == 2; });
    ASSERT_NE(endRow, accesses.end());
    // Same limit as for an undisturbed 5 s phase: the stop shows early but does not shorten the
    // row.
    EXPECT_GE(endRow->uptimeTicks, 92u) << "the row's 5 s ran to their end";
}

// One table, the moment of the key press, and the rows expected to run, the end row after the key
// included.
struct OrderCase {
    const char* name;
    std::vector<GeneralRow> rows;
    std::size_t keyAfterWords;  // output words written when the key is pressed
    std::vector<std::uint16_t> executed;  // row numbers, each row's output word
};

// Row k switches on the outputs of k, so the output words name the rows executed.
std::vector<GeneralRow> NumberedRows(std::initializer_list<std::pair<int, std::string_view>> comments, int count) {
    // The row numbers in comments count from 1 and must not exceed count, as they are used as
    // indexes unchecked.
    std::vector<GeneralRow> rows;
    for (int k = 1; k <= count; ++k) rows.push_back(OutputRow(static_cast<std::uint16_t>(k)));
    for (const auto& [k, comment] : comments) rows[static_cast<std::size_t>(k - 1)].SetText(GeneralField::Komentar, comment);
    return rows;
}

// Takes the rows by value, so the caller's table stays as it was.
std::vector<GeneralRow> WithCondition(std::vector<GeneralRow> rows, int k) {
    rows[static_cast<std::size_t>(k - 1)].SetText(GeneralField::V1, "1");  // input 1 stays off
    return rows;
}

std::vector<std::uint16_t> Joined(std::initializer_list<std::vector<std::uint16_t>> parts) {
    std::vector<std::uint16_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Both ends are included: Count(1, 3) gives 1, 2, 3.
std::vector<std::uint16_t> Count(std::uint16_t from, std::uint16_t to) {
    std::vector<std::uint16_t> rows;
    for (std::uint16_t k = from; k <= to; ++k) rows.push_back(k);
    return rows;
}

// Builds the case for an index from 0 to 5; a new case also needs the Range of the test suite
// raised, or it is not run.
OrderCase OrderCases(int index) {
    // Rows 6 to 8 and 9 to 10 are the subroutines. Row 2 calls row 6, rows 6 and 7 run, and row 8
    // returns to row 3 without writing a word; row 4 calls row 9, and row 10 returns to row 5.
    // That is the end row, so the pass starts again at row 1.
    const std::vector<GeneralRow> twoCalls = NumberedRows(
        {{2, "#EINS"}, {4, "#ZWEI"}, {5, "KONEC"}, {6, "#EINS"}, {8, "#KONEC"}, {9, "#ZWEI"}, {10, "#konec"}}, 10);
    switch (index) {
    case 0: return {"TwoSubroutinesReturnToTheRowAfterTheirCall", twoCalls, 9,
                    {1, 2, 6, 7, 3, 4, 9, 1, 2, 5}};
    // Row 2 fails its condition and so neither writes its outputs nor jumps; the pass goes on to
    // row 3.
    case 1: return {"CallWhoseConditionFailsMakesNoCall",
                    WithCondition(NumberedRows({{2, "#EINS"}, {4, "KONEC"}, {5, "#EINS"}, {6, "#KONEC"}}, 6), 2), 4,
                    {1, 3, 1, 3, 4}};
    // Row 2 returns with no call open, so row 1 runs over and over until the key lets the end row
    // run.
    case 2: return {"ReturnBeforeAnyCallGoesToTheFirstRow", NumberedRows({{2, "#KONEC"}, {3, "KONEC"}}, 3), 3,
                    {1, 1, 1, 3}};
    // The search runs off the end; the next pass starts at the top again, and the key
    // still finds the end row.
    case 3: return {"MissingLabelEndsThePass", NumberedRows({{1, "#NIX"}, {3, "KONEC"}}, 3), 2, {1, 1, 3}};
    // Here the key is waiting when the search reads past the last row: the stop still
    // runs the end row.
    case 4: return {"SearchPastTheLastRowWithAKeyRunsTheEndRow",
                    NumberedRows({{1, "#EINS"}, {2, "KONEC"}, {3, "#EINS"}, {4, "#NIX"}}, 4), 3, {1, 3, 4, 2}};
    // One whole pass of 149 rows and 77 rows of the second, 226 words in all; the key then leads
    // from row 77 straight to row 150.
    case 5: return {"HundredFiftyRows", NumberedRows({{150, "KONEC"}}, 150), 149 + 77,
                    Joined({Count(1, 149), Count(1, 77), {150}})};
    default: return {};
    }
}

class RowOrderTest : public RunnerTest, public ::testing::WithParamInterface<int> {};

// Words and row counters are compared with the same list because row k writes the word k. A
// counter that had moved on before the outputs were written would show up here.
TEST_P(RowOrderTest, RowsRunInTableOrderThroughSubroutinesWithRowCounterOnTheRow) {
    const OrderCase c = OrderCases(GetParam());
    textui::TDosStream& stream = Table(c.rows);
    // The key depends on the number of words written and not on time, so it falls on the same row
    // in every run.
    PressKeyWhen([&] { return OutputWords().size() == c.keyAfterWords; });

    runner::RunGeneralTable(stream);

    std::vector<std::uint16_t> words, counters;
    for (const auto& write : OutputWords()) {
        words.push_back(write.word);
        counters.push_back(write.rowCounter);
    }
    EXPECT_EQ(words, c.executed);
    EXPECT_EQ(counters, c.executed);
}
INSTANTIATE_TEST_SUITE_P(Tables, RowOrderTest, ::testing::Range(0, 6),
                         [](const auto& test) { return std::string(OrderCases(test.param).name); });

// What the observer saw of a row, with the card's outputs at that moment.
struct Observed {
    std::uint32_t row;
    std::string comment;
    bool actionsRan;
    std::uint8_t inputs;
    std::optional<double> analogVolts;
    std::uint16_t outputs;
    // Compares every member, including inputs and analogVolts, which PrintTo leaves out; a failure
    // may therefore print two equal-looking rows.
    bool operator==(const Observed&) const = default;
    friend void PrintTo(const Observed& o, std::ostream* out) {
        *out << o.row << " " << o.comment << (o.actionsRan ? " ran" : " not run") << " outputs " << o.outputs;
    }
};

// Row 1 calls #SUB at row 3. The calling row is reported with its own comment, but the entry row
// as PODPROGRAM, with output 2 already on.
TEST_F(GeneralRunnerTest, RowObserverSeesEachRowAfterItsActionsAsTheCommentLineShowsIt) {
    GeneralRow entry = Window({{GeneralField::Komentar, "#SUB"}, {GeneralField::I2, "1"}});
    textui::TDosStream& stream =
        Table<GeneralRow>({OutputRow(1, "#SUB"), EndRow(0x800), entry, General({{GeneralField::Komentar, "#KONEC"}})});
    card.SetInputs(0x05);
    card.SetAnalogVolts(3.0);
    std::vector<Observed> seen;
    runner::SetRowObserver([&](const runner::ExecutedRow& row) {
        seen.push_back({row.row, std::string(row.comment), row.actionsRan, row.inputs, row.analogVolts, card.Outputs()});
    });
    PressKeyWhen([&] { return seen.size() == 2; });

    runner::RunGeneralTable(stream);
    runner::SetRowObserver(nullptr);

    // The reading passes through the converter's byte, so the expected voltage takes the same way
    // there and back instead of being 3.0; the comparison is exact.
    const double volts = card::ByteToVolts(cardsim::VoltsToByte(3.0));
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], (Observed{1, "#SUB", true, 0x05, std::nullopt, 1}));
    EXPECT_EQ(seen[1], (Observed{3, "PODPROGRAM", true, 0x05, volts, 2}));
    EXPECT_EQ(seen.back(), (Observed{2, "KONEC", true, 0x05, std::nullopt, 0x800}));

    // Removed, it hears of no further run.
    const std::size_t before = seen.size();
    PressKeyWhen([&] { return !RunAccesses().empty(); });
    runner::RunGeneralTable(stream);
    EXPECT_EQ(seen.size(), before);
}

// With no KONEC to stop at or go back from, the run keeps reading past row 2, and a key finds no
// end row to run.
TEST_F(GeneralRunnerTest, TableWithoutEndRowRunsEmptyRowsAndAKeyEndsItAtOnce) {
    textui::TDosStream& stream = Table<GeneralRow>({OutputRow(1), OutputRow(2)});
    PressKeyWhen([&] { return OutputWords().size() == 4; });

    runner::RunGeneralTable(stream);

    // Past the last row every read is an empty row: no conditions, everything off.
    std::vector<std::uint16_t> words;
    for (const auto& write : OutputWords()) words.push_back(write.word);
    EXPECT_EQ(words, (std::vector<std::uint16_t>{1, 2, 0, 0}));
    // Four rows, two real and two empty, of four accesses each.
    EXPECT_EQ(RunLines().size(), 4 * 4u) << "nothing runs after the key";
    EXPECT_EQ(host().Mode(), platform::VideoMode::Text);
    EXPECT_FALSE(host().EventPending());

    // The next run reads the table from its first row again.
    accesses.clear();
    // The recorded accesses were cleared above, so the count starts from this run's first row.
    PressKeyWhen([&] { return OutputWords().size() == 1; });
    runner::RunGeneralTable(stream);
    ASSERT_EQ(OutputWords().size(), 1u);
    EXPECT_EQ(OutputWords()[0].word, 1);
}

TEST_F(GeneralRunnerTest, RowErrorSoundsTheToneWaitsForAKeyThenRunsTheCorrectedRow) {
    GeneralRow wrong = OutputRow(1);
    wrong.SetText(GeneralField::V3, "11");
    textui::TDosStream& stream = Table<GeneralRow>({OutputRow(0x10), wrong, EndRow(0x800)});
    // Input 3 is bit 0x04. It is on so that the row's corrected condition holds and its outputs
    // can be seen.
    card.SetInputs(0x04);
    // endMs stays 0 while the tone sounds, so the key is pressed only after the tone has ended.
    PressKeyWhen([&] { return !host().Tones().empty() && host().Tones().back().endMs != 0; });

    runner::RunGeneralTable(stream);

    ASSERT_EQ(host().Tones().size(), 1u);
    EXPECT_EQ(host().Tones()[0].hz, 220);
    EXPECT_EQ(host().Tones()[0].endMs - host().Tones()[0].startMs, 1220u);
    // The row runs with input 3 required on; the key then stops the run through the end row.
    EXPECT_EQ(RunLines(), Concat({Executed(4, 0, 0x10), Executed(4, 0, 1), Executed(4, 0, 0x800)}));
    // Access 4 is the faulty row's input read, the first after row 1's four.
    EXPECT_GE(RunAccesses()[4].port.ms, host().Tones()[0].endMs) << "the row waits for the key";
}

// The field messages go by in a millisecond; while the row waits for its key, the panel's
// status and the hint line keep the cause and say what the key does, and then let go.
TEST_F(GeneralRunnerTest, RowErrorKeepsItsCauseInViewUntilTheKey) {
    GeneralRow wrong = OutputRow(1);
    wrong.SetText(GeneralField::R4, "11");
    wrong.SetText(GeneralField::I2, "10");
    textui::TDosStream& stream = Table<GeneralRow>({wrong, EndRow(0x800)});
    std::vector<std::string> causes;
    std::string hint;
    // Status and hint are read before the key is pushed, while the row is still waiting.
    ActWhen([&] { return !host().Tones().empty() && host().Tones().back().endMs != 0; },
            [&] {
                causes = runner::CurrentRunStatus().rowErrorCauses;
                hint = display::HintShown();
                host().PushKey(platform::kbEnter);
            });
    std::vector<std::string> causesAfterKey;
    std::string hintAfterKey;
    WatchAccesses([&](const Access&) {
        // Takes the state once, at the first port access that finds the key pending. The wait
        // leaves the key in the queue, where the run then sees it as its stop.
        if (!host().EventPending() || !hintAfterKey.empty()) return;
        causesAfterKey = runner::CurrentRunStatus().rowErrorCauses;
        hintAfterKey = display::HintShown();
    });

    runner::RunGeneralTable(stream);

    // The causes come with the output before the relay, although the test set the relay first; the
    // hint names the first one.
    EXPECT_EQ(causes, (std::vector<std::string>{"NAPAKA IZ 2:  10", "NAPAKA RELE4:  11"}));
    EXPECT_EQ(hint, "NAPAKA IZ 2:  10 (TIPKA: KONEC)");
    EXPECT_TRUE(causesAfterKey.empty());
    EXPECT_EQ(hintAfterKey, "ZA IZHOD PRITISNI TIPKO < Q > !");
}

TEST(RowErrorHint, NamesTheFirstCauseWhereItFits) {
    runner::RowCheck check;
    check.Causes = {"NAPAKA Motor 1:  1DD", "NAPAKA RELE4:  11"};
    // The cause has 20 characters and the added text 15, so 35 is the narrowest line that holds
    // both; at 34 the general text takes over. Without a cause there is no hint.
    EXPECT_EQ(runner::RowErrorHint(check, 35), "NAPAKA Motor 1:  1DD (TIPKA: KONEC)");
    EXPECT_EQ(runner::RowErrorHint(check, 34), "PRITISNI TIPKO ZA KONEC");
    EXPECT_EQ(runner::RowErrorHint(runner::RowCheck{}, 60), "");
}

TEST_F(GeneralRunnerTest, RunWithoutATickHandlerCountsTicksOfItsOwn) {
    GeneralRow timed = OutputRow(1);
    timed.SetValue(GeneralField::Cas, 1.0);
    textui::TDosStream& stream = Table<GeneralRow>({timed, EndRow(0x800)});
    // Taken away before the run, so the timed phase can end only if the run counts its ticks
    // itself. It must still end at tick 19, and no handler may be left behind.
    host().SetTickHandler(nullptr);
    PressKeyWhen([&] { return OutputWords().size() == 1; });

    runner::RunGeneralTable(stream);

    EXPECT_EQ(RunLines(), Concat({Executed(0, 0, 1), Executed(0, 0, 0x800)}));
    EXPECT_EQ(RunAccesses()[4].uptimeTicks, 19u);
    EXPECT_FALSE(host().HasTickHandler());
}

TEST_F(GeneralRunnerTest, RunStatusShowsTheRowItsConditionsAndTheTicksLeft) {
    GeneralRow row = Window({{GeneralField::V1, "1"}, {GeneralField::M1, "1L"}, {GeneralField::Komentar, "MESANJE"}});
    row.SetValue(GeneralField::Cas, 1.0);
    textui::TDosStream& stream = Table<GeneralRow>({row, EndRow()});
    card.SetInputs(0x01);
    card.SetAnalogVolts(3.0);
    std::vector<runner::RunStatus> duringSteps;
    WatchAccesses([&](const Access& access) {
        // Row 1 has no outputs of its own and writes 0, as does the end row, so a nonzero low byte
        // is a motor step inside the timed phase.
        if (access.port.port == card::kPortOutputsLow && access.port.value != 0)
            duringSteps.push_back(runner::CurrentRunStatus());
    });
    PressKeyWhen([&] { return !duringSteps.empty(); });

    runner::RunGeneralTable(stream);

    ASSERT_GE(duringSteps.size(), 9u);  // 1 s of 100 ms steps
    // A 1 s phase lasts 19 ticks. The ticks left may stay equal between two steps but must not
    // rise, and have to come down to 2 or fewer.
    std::uint32_t before = 19;
    for (const runner::RunStatus& status : duringSteps) {
        EXPECT_TRUE(status.running);
        EXPECT_EQ(status.row, 1);
        EXPECT_EQ(status.comment, "MESANJE");
        ASSERT_TRUE(status.inputs && status.analogWindow && status.ticksLeft);
        EXPECT_EQ(status.inputs->mask, 0x01);
        EXPECT_EQ(status.inputs->care, 0x01);
        EXPECT_EQ(status.analogWindow->low, 2.0);
        EXPECT_EQ(status.analogWindow->high, 4.0);
        EXPECT_EQ(status.analogWindow->reading, card::ByteToVolts(cardsim::VoltsToByte(3.0)));
        EXPECT_LE(*status.ticksLeft, before);
        before = *status.ticksLeft;
    }
    EXPECT_LE(before, 2u);
    EXPECT_FALSE(runner::CurrentRunStatus().running);
}

// A call as the last record: the stop comes during its timed phase, and its search for
// "#B" reads past the end of the file with the key waiting.
TEST_F(GeneralRunnerTest, AStopDuringACallInTheLastRecordLeavesTheEndRowsState) {
    // The end row sets relay 2 and 6 V on the D/A, a state no other row of this table produces.
    GeneralRow end = General({{GeneralField::Komentar, "KONEC"}, {GeneralField::R2, "1"}, {GeneralField::DAiz, "1"}},
                             {{GeneralField::Vred, 6.0}});
    GeneralRow last = General({{GeneralField::Komentar, "#B"}, {GeneralField::R3, "1"}, {GeneralField::I4, "1"}},
                              {{GeneralField::Cas, 1.0}});
    textui::TDosStream& stream =
        Table<GeneralRow>({General({{GeneralField::Komentar, "#A"}, {GeneralField::I1, "1"}}, {{GeneralField::Cas, 0.1}}),
                           end,
                           General({{GeneralField::Komentar, "#A"}, {GeneralField::I3, "1"}}, {{GeneralField::Cas, 0.1}}),
                           last});
    // Relay 3 is switched on by row 4 alone, so 0x04 shows that the run has got from row 1 through
    // row 3 into the last record.
    PressKeyWhen([&] { return card.Relays() == 0x04 && host().NowMs() > 500; });

    runner::RunGeneralTable(stream);

    // Relay 3 and output 4 of the call must be off again and the end row's relay and D/A value in
    // force, with the last output word written under row number 2.
    EXPECT_EQ(card.Relays(), 0x02);
    EXPECT_EQ(card.Outputs(), 0);
    EXPECT_EQ(card.DacByte(), card::CalibratedDac(127));
    EXPECT_EQ(OutputWords().back().rowCounter, 2);
}

// Text pixels between the comment line's last whole character cell and its right edge:
// only a character cut off at the edge puts any there.
int CutOffTextPixels(platform::FrameBuffer& frame) {
    const int window = display::CardWindow::Comment;
    const std::size_t whole = display::TextLineCapacity(window);  // selects the window
    const display::WorldWindow& w = display::GetWorldWindow(window);
    int textLeft = 0, edge = 0, top = 0, bottom = 0, unused = 0;
    display::WorldToDevice(1, 2, textLeft, unused);
    display::WorldToDevice(35, 10, edge, top);  // the bevel's right and top lines
    // World y grows upwards, so y 0 gives the bottom line.
    display::WorldToDevice(0, 0, unused, bottom);
    int pixels = 0;
    // The scan stays inside the bevel's lines, whose own pixels would otherwise count. Device
    // coordinates are relative to the window, hence the added PixLeft and PixTop.
    for (int x = textLeft + static_cast<int>(whole) * graph::TextWidth("M"); x < edge; ++x)
        for (int y = top + 1; y < bottom; ++y) pixels += frame.At(w.PixLeft + x, w.PixTop + y) == graph::Black;
    return pixels;
}

TEST_F(GeneralRunnerTest, RowErrorLineShowsTheWholeRowNumber) {
    display::ShowGeneralScreen();
    runner::RowCheck check;
    check.Causes = {"NAPAKA RELE4:  11"};
    // One to five digits, up to the largest 16-bit number, as the line has to make room for the
    // number.
    for (std::uint16_t row : std::initializer_list<std::uint16_t>{9, 10, 124, 9999, 65535}) {
        runner::RowCounter = row;
        host().PushKey(platform::kbEnter);  // acknowledges the error at once
        runner::ReportRowCheck(check);
        // Removes the acknowledging key, which the report leaves pending, before the next row
        // number is tried.
        host().ReadKey();
        EXPECT_EQ(CutOffTextPixels(host().Frame()), 0) << row;
        EXPECT_TRUE(runner::RowErrorLine(row, display::TextLineCapacity(display::CardWindow::Comment))
                        .ends_with(":" + std::to_string(row)));
    }
}

// Output 1 and relay 1 stay on through the end row, the A/D input stays at 6 V: what a
// run left on the screen must not leave the next one's lamps dark or its meter blank.
TEST_F(GeneralRunnerTest, TwoRunsOfOneTableShowTheSameScreen) {
    GeneralRow row = Window({{GeneralField::I1, "1"}, {GeneralField::R1, "1"}});
    // Widens the window from 4 V to 12 V so that the 6 V input lies inside it and the row runs.
    row.SetValue(GeneralField::Zg, 12.0);
    row.SetValue(GeneralField::Cas, 0.2);
    GeneralRow end = EndRow(1);
    end.SetText(GeneralField::R1, "1");
    textui::TDosStream& stream = Table<GeneralRow>({row, end});
    card.SetAnalogVolts(6.0);
    std::vector<std::vector<std::uint8_t>> firstRowScreens;  // one per run
    std::size_t run = 0;
    runner::SetRowObserver([&](const runner::ExecutedRow& executed) {
        // run is captured by reference, so each run adds one screen, the first time its row 1 is
        // seen; later passes add nothing.
        if (executed.row == 1 && firstRowScreens.size() < run) firstRowScreens.push_back(host().Frame().Pixels());
    });
    for (run = 1; run <= 2; ++run) {
        PressKeyWhen([&] { return firstRowScreens.size() == run; });
        runner::RunGeneralTable(stream);
        EXPECT_EQ(card.Outputs(), 1);
        EXPECT_EQ(card.Relays(), 1);
    }
    runner::SetRowObserver(nullptr);

    ASSERT_EQ(firstRowScreens.size(), 2u);
    EXPECT_TRUE(firstRowScreens[0] == firstRowScreens[1]) << "the second run's screen differs";
}

// One D/A write, then a timed phase: the D/A graph draws the value the converter holds.
TEST_F(GeneralRunnerTest, TheDacGraphFollowsTheConverterThroughATimedPhase) {
    GeneralRow row = General({{GeneralField::DAiz, "1"}}, {{GeneralField::Vred, 6.0}, {GeneralField::Cas, 10.0}});
    textui::TDosStream& stream = Table<GeneralRow>({row, EndRow()});
    int pixel = -1;
    runner::SetRowObserver([&](const runner::ExecutedRow& executed) {
        // A negative pixel means not read yet. The height looked at is the voltage of the
        // calibrated byte, not the 6.0 V asked for, as the two may differ slightly.
        if (executed.row == 1 && pixel < 0)
            pixel = display_testing::WorldPixel(display::CardWindow::DacGraph, 8,
                                                card::ByteToVolts(card::CalibratedDac(127)));
    });
    PressKeyWhen([&] { return pixel >= 0; });

    runner::RunGeneralTable(stream);
    runner::SetRowObserver(nullptr);

    EXPECT_EQ(pixel, graph::Yellow);
}

TEST_F(GeneralRunnerTest, ClosingTheWindowEndsTheRunAndStaysPendingForTheShell) {
    textui::TDosStream& stream = Table<GeneralRow>({OutputRow(1), EndRow(0x800)});
    platform::InputEvent quit;
    quit.type = platform::InputEvent::Type::Quit;
    // The event waits before the run starts, so row 1 never runs and only the end row reaches the
    // card.
    host().PushEvent(quit);

    runner::RunGeneralTable(stream);

    EXPECT_EQ(RunLines(), Executed(0, 0, 0x800));
    // A key that stops a run is read by it, but the quit event must still be in the queue for
    // whoever called the run.
    const auto pending = host().PollEvent();
    ASSERT_TRUE(pending.has_value());
    EXPECT_EQ(pending->type, platform::InputEvent::Type::Quit);
}

}  // namespace
}  // namespace runner_testing
