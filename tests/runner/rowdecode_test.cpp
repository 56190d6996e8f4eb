/*
 * Checks how the text and number fields of a table row become the masks, port bytes and commands
 * that a run works with. Rows are built in memory with RowWith and SetValue, decoded by the
 * DecodeRow overload for their type, and compared field by field. The remaining tests take the
 * helpers one at a time: matching inputs against a condition, turning volts into converter steps,
 * timing a phase in ticks, and recognising control words in the comment. Their cases sit mostly on
 * the borders where a result changes.
 */
#include "runner/rowdecode.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace runner {
namespace {

using tables::GeneralField;
using tables::GeneralRow;
using tables::MeasurementField;
using tables::MeasurementRow;
using tables::TrafficLightField;
using tables::TrafficLightRow;

// Fields not named keep the value of a new row. Both types are given at each call because a nested
// brace list does not let the compiler deduce Field.
template <typename Row, typename Field>
Row RowWith(const std::vector<std::pair<Field, std::string>>& texts) {
    Row row;
    for (const auto& [field, text] : texts) row.SetText(field, text);
    return row;
}

// InputMask holds the inputs that must be on, CareMask all that are tested: V1 and V8 give 0x81,
// and V3 = "0" adds 0x04 to CareMask alone, making 0x85. Relays sit in the upper four bits, so R1
// and R4 give 0x10 + 0x80 = 0x90.
TEST(DecodeRow, GeneralRowOfEveryFacility) {
    auto row = RowWith<GeneralRow, GeneralField>({
        {GeneralField::V1, "1"}, {GeneralField::V3, "0"}, {GeneralField::V8, "1"}, {GeneralField::ADvh, "1"},
        {GeneralField::M1, "1L"}, {GeneralField::M2, "1d"}, {GeneralField::M3, "1X"}, {GeneralField::R1, "1"},
        {GeneralField::R2, "0"}, {GeneralField::R4, "1"}, {GeneralField::DAiz, "1"}, {GeneralField::I1, "1"},
        {GeneralField::I10, "1"}, {GeneralField::I11, "0"}, {GeneralField::I12, "1"},
    });
    row.SetValue(GeneralField::Cas, 1.5);
    row.SetValue(GeneralField::Sp, 2.0);
    row.SetValue(GeneralField::Zg, 4.0);
    row.SetValue(GeneralField::Vred, 12.0);

    const DecodedGeneralRow decoded = DecodeRow(row);
    EXPECT_EQ(decoded.Seconds, 1.5);
    EXPECT_EQ(decoded.Inputs.InputMask, 0x81);
    EXPECT_EQ(decoded.Inputs.CareMask, 0x85);
    EXPECT_TRUE(decoded.Inputs.Present);
    EXPECT_TRUE(decoded.AnalogWindow);
    EXPECT_EQ(decoded.LowerVolts, 2.0);
    EXPECT_EQ(decoded.UpperVolts, 4.0);
    EXPECT_EQ(decoded.Motors, (std::array{MotorCommand::StepL, MotorCommand::StepD, MotorCommand::Idle}));
    EXPECT_EQ(decoded.RelayByte, 0x90);
    EXPECT_EQ(decoded.OutputWord, 0x0001 | 0x0200 | 0x0800);  // I1, I10, I12
    EXPECT_EQ(decoded.AnalogOutput, 255);
}

TEST(DecodeRow, EmptyGeneralRowSwitchesEverythingOff) {
    const DecodedGeneralRow decoded = DecodeRow(GeneralRow{});
    EXPECT_FALSE(decoded.Inputs.Present);
    EXPECT_EQ(decoded.Inputs.CareMask, 0);
    EXPECT_FALSE(decoded.AnalogWindow);
    EXPECT_EQ(decoded.OutputWord, 0);
    EXPECT_EQ(decoded.RelayByte, 0);
    // No value at all, which differs from a value of 0: an empty D/A switch asks for no converter
    // setting.
    EXPECT_FALSE(decoded.AnalogOutput);
    EXPECT_EQ(decoded.Seconds, 0);
}

// A step needs "1" and then L or D in either case, and nothing after it. "1LX" is therefore idle
// here, while a row that went through CheckGeneralRow first would arrive as "1LX" cut to "1L" and
// step.
TEST(DecodeRow, MotorFields) {
    const std::pair<std::string, MotorCommand> cases[] = {
        {"1L", MotorCommand::StepL}, {"1l", MotorCommand::StepL}, {"1D", MotorCommand::StepD},
        {"1d", MotorCommand::StepD}, {"L", MotorCommand::Idle},   {"2L", MotorCommand::Idle},
        {"1", MotorCommand::Idle},   {"1LX", MotorCommand::Idle}, {"", MotorCommand::Idle},
    };
    for (const auto& [text, command] : cases) {
        const auto row = RowWith<GeneralRow, GeneralField>({{GeneralField::M2, text}});
        EXPECT_EQ(DecodeRow(row).Motors[1], command) << text;
    }
}

// Each lamp pair starts a new group of four bits: RD at bit 0, RU at bit 4, ZE at bit 8. RD1 with
// ZE2 is 0x001 + 0x200 = 0x201. V2 = "0" is tested but must be off, so it appears in CareMask
// (0x02 + 0x08 = 0x0A) and not in InputMask.
TEST(DecodeRow, TrafficLightLamps) {
    const std::pair<TrafficLightField, std::uint16_t> lamps[] = {
        {TrafficLightField::RD1, 0x001}, {TrafficLightField::RD2, 0x002}, {TrafficLightField::RU1, 0x010},
        {TrafficLightField::RU2, 0x020}, {TrafficLightField::ZE1, 0x100}, {TrafficLightField::ZE2, 0x200},
    };
    for (const auto& [field, bit] : lamps) {
        const auto row = RowWith<TrafficLightRow, TrafficLightField>({{field, "1"}});
        EXPECT_EQ(DecodeRow(row).LightWord, bit) << static_cast<int>(field);
    }
    auto row = RowWith<TrafficLightRow, TrafficLightField>(
        {{TrafficLightField::RD1, "1"}, {TrafficLightField::ZE2, "1"}, {TrafficLightField::RU1, "0"},
         {TrafficLightField::V2, "0"}, {TrafficLightField::V4, "1"}});
    row.SetValue(TrafficLightField::Cas, 5.0);
    const DecodedTrafficLightRow decoded = DecodeRow(row);
    EXPECT_EQ(decoded.LightWord, 0x201);
    EXPECT_EQ(decoded.Inputs.InputMask, 0x08);
    EXPECT_EQ(decoded.Inputs.CareMask, 0x0A);
    EXPECT_EQ(decoded.Seconds, 5.0);
}

TEST(DecodeRow, MeasurementRow) {
    auto row = RowWith<MeasurementRow, MeasurementField>(
        {{MeasurementField::R1, "1"}, {MeasurementField::R2, "1"}, {MeasurementField::DAiz, "1"}});
    row.SetValue(MeasurementField::Vrednost, 6);
    row.SetValue(MeasurementField::Cas, 10.0);
    const DecodedMeasurementRow decoded = DecodeRow(row);
    EXPECT_EQ(decoded.RelayByte, 0x30);
    // 6 x 255 / 12 is 127.5, and the fraction is dropped.
    EXPECT_EQ(decoded.AnalogOutput, 127);
    EXPECT_EQ(decoded.Seconds, 10.0);
    EXPECT_FALSE(decoded.Inputs.Present);
}

// Present records that a condition was written, even if it tests no input. That keeps "x" apart
// from an empty field, which sets no condition, so the row is held back for all 256 input values.
TEST(DecodeRow, UncheckedMeasurementInputThatTestsNothingNeverMatches) {
    const auto row = RowWith<MeasurementRow, MeasurementField>({{MeasurementField::V1, "x"}});
    const InputCondition condition = DecodeRow(row).Inputs;
    EXPECT_TRUE(condition.Present);
    EXPECT_EQ(condition.CareMask, 0);
    for (int inputs = 0; inputs < 256; ++inputs) EXPECT_FALSE(InputsMatch(condition, static_cast<std::uint8_t>(inputs)));
}

// Inputs outside careMask are ignored: 0xFB & 0x85 is 0x81, which matches, while 0x85 keeps bit 2
// on and fails. An empty careMask with the condition present matches nothing, not everything.
TEST(InputsMatch, TestedInputsOnly) {
    struct Case {
        std::uint16_t inputMask;
        std::uint8_t careMask, inputs;
        bool match;
    };
    const Case cases[] = {
        {0x01, 0x01, 0x01, true},  {0x01, 0x01, 0x00, false}, {0x00, 0x04, 0x00, true},
        {0x00, 0x04, 0x04, false}, {0x81, 0x85, 0x81, true},  {0x81, 0x85, 0xFB, true},
        {0x81, 0x85, 0x85, false}, {0x00, 0x00, 0x00, false}, {0x00, 0x00, 0xFF, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InputsMatch({c.inputMask, c.careMask, true}, c.inputs), c.match)
            << std::hex << c.inputMask << " " << int{c.careMask} << " " << int{c.inputs};
}

// One step is 12 / 255 V, about 0.04706, so 0.047 V is still 0 and 0.048 V is 1. Results are not
// limited to a byte: 99.9 V gives 2122. Negative volts give 0, and from 3084 V on (3084 x 21.25 =
// 65535) the value stays at the 16-bit maximum.
TEST(AnalogValue, VoltsToConverterSteps) {
    const std::pair<double, std::uint16_t> cases[] = {
        {12.0, 255}, {6.0, 127}, {0.0, 0}, {0.047, 0}, {0.048, 1}, {99.9, 2122},
        {-0.01, 0},  {-12.0, 0}, {-99.9, 0}, {1e38, 65535}, {3084.0, 65535},
    };
    for (const auto& [volts, value] : cases) EXPECT_EQ(AnalogValue(volts), value) << volts;
}

// At 18.2 ticks per second, 5 s are exactly 91 ticks, and the phase is over only when the count is
// greater, at 92. For the same reason a phase of 0 s lasts until the first tick.
TEST(PhaseElapsed, StrictAndExactAgainstTheTickRate) {
    struct Case {
        std::uint32_t ticks;
        double seconds;
        bool elapsed;
    };
    const Case cases[] = {
        {91, 5.0, false}, {92, 5.0, true}, {18, 1.0, false}, {19, 1.0, true}, {0, 0.0, false},
        {1, 0.0, true},   {9, 0.5, false}, {10, 0.5, true},  {999'999'999, 1e38, false},
    };
    for (const Case& c : cases) EXPECT_EQ(PhaseElapsed(c.ticks, c.seconds), c.elapsed) << c.ticks << " " << c.seconds;
}

// The word is matched at the start of the comment, in all capitals or all small letters, so "konec
// programa" ends a table and "Konec" does not. "#KONEC" counts as a subroutine end and as a call,
// so code that tells the two apart has to test for the end first.
TEST(ControlWords, CaseIsMatchedExactly) {
    struct Case {
        const char* comment;
        bool endRow, subroutineEnd, call;
    };
    const Case cases[] = {
        {"KONEC", true, false, false},        {"konec programa", true, false, false},
        {"Konec", false, false, false},       {" KONEC", false, false, false},
        {"KONE", false, false, false},        {"#KONEC", false, true, true},
        {"#konec", false, true, true},        {"#Konec", false, false, true},
        {"#ZELENO", false, false, true},      {"", false, false, false},
        {"PODPROGRAM", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        EXPECT_EQ(IsEndRow(c.comment), c.endRow);
        EXPECT_EQ(IsSubroutineEnd(c.comment), c.subroutineEnd);
        EXPECT_EQ(IsCall(c.comment), c.call);
    }
}

}  // namespace
}  // namespace runner
