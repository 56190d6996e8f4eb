/*
 * Feeds table rows with overlong or unusable fields to the row checks, which correct the row in
 * place and return the causes to report. Each test therefore looks at two results: the messages,
 * which quote a field as it was before the cut, and the row's text afterwards. One test passes the
 * corrected row on to DecodeRow, as the check has to come before decoding. The last tests cover
 * the error line, which gives up words but never the row number when space is short.
 */
#include "runner/rowcheck.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runner/rowdecode.h"

namespace runner {
namespace {

using tables::GeneralField;
using tables::GeneralRow;
using tables::TrafficLightField;
using tables::TrafficLightRow;

using Messages = std::vector<std::string>;

// `corrected` names just the fields to compare after the check; a field left out of it is not
// looked at.
struct GeneralCase {
    const char* name;
    std::vector<std::pair<GeneralField, std::string>> fields;  // as read from the file
    Messages messages;
    std::vector<std::pair<GeneralField, std::string>> corrected;
    bool error;
};

// Inputs, outputs, relays and switches keep one character, motors two. An input is cut first and
// then tested for a level: "x1" becomes "x", which is no level, so the field ends blank and the
// cut is reported. A lone "x" is blanked without a message or an error. The case with several
// faults lists its fields in reverse, so the expected messages show that their order comes from
// the check and not from the order of setting.
const GeneralCase kGeneralCases[] = {
    {"clean row", {{GeneralField::V1, "1"}, {GeneralField::M1, "1L"}, {GeneralField::I12, "1"}}, {},
     {{GeneralField::V1, "1"}, {GeneralField::M1, "1L"}}, false},
    {"two characters in an input", {{GeneralField::V3, "11"}}, {"NAPAKA DD3 :  11"}, {{GeneralField::V3, "1"}}, true},
    {"letter in an input", {{GeneralField::V3, "x"}}, {}, {{GeneralField::V3, ""}}, false},
    {"cut input that is still no level", {{GeneralField::V1, "x1"}}, {"NAPAKA DD1 :  x1"}, {{GeneralField::V1, ""}}, true},
    {"last input", {{GeneralField::V8, "00"}}, {"NAPAKA DD8 :  00"}, {{GeneralField::V8, "0"}}, true},
    {"output ten", {{GeneralField::I10, "10"}}, {"NAPAKA IZ 10:  10"}, {{GeneralField::I10, "1"}}, true},
    {"output one", {{GeneralField::I1, "1 "}}, {"NAPAKA IZ 1:  1 "}, {{GeneralField::I1, "1"}}, true},
    {"relay", {{GeneralField::R1, "11"}}, {"NAPAKA RELE1:  11"}, {{GeneralField::R1, "1"}}, true},
    {"A/D switch", {{GeneralField::ADvh, "1x"}}, {"NAPAKA ADvhod:  1x"}, {{GeneralField::ADvh, "1"}}, true},
    {"D/A switch", {{GeneralField::DAiz, "11"}}, {"NAPAKA DAizhod:  11"}, {{GeneralField::DAiz, "1"}}, true},
    {"motor", {{GeneralField::M2, "1LX"}}, {"NAPAKA Motor 2:  1LX"}, {{GeneralField::M2, "1L"}}, true},
    {"motor with two characters is fine", {{GeneralField::M3, "1d"}}, {}, {{GeneralField::M3, "1d"}}, false},
    {"several faults, in check order",
     {{GeneralField::M1, "1DD"}, {GeneralField::DAiz, "00"}, {GeneralField::R4, "01"}, {GeneralField::I2, "11"},
      {GeneralField::V2, "10"}},
     {"NAPAKA DD2 :  10", "NAPAKA IZ 2:  11", "NAPAKA RELE4:  01", "NAPAKA DAizhod:  00", "NAPAKA Motor 1:  1DD"},
     {{GeneralField::V2, "1"}, {GeneralField::I2, "1"}, {GeneralField::R4, "0"}, {GeneralField::DAiz, "0"},
      {GeneralField::M1, "1D"}},
     true},
};

TEST(CheckGeneralRow, MessagesAndCorrections) {
    for (const GeneralCase& c : kGeneralCases) {
        SCOPED_TRACE(c.name);
        GeneralRow row;
        for (const auto& [field, text] : c.fields) row.SetText(field, text);
        // The check changes `row` itself, so the corrected texts can be read only after this call.
        const RowCheck check = CheckGeneralRow(row);
        EXPECT_EQ(check.Causes, c.messages);
        // Holds for clean rows as well, where there is no cause to show.
        EXPECT_TRUE(check.CausesOnCommentLine);
        EXPECT_EQ(check.HasError(), c.error);
        for (const auto& [field, text] : c.corrected) EXPECT_EQ(row.Text(field), text);
    }
}

TEST(CheckGeneralRow, DamagedLengthByteIsReportedWithTheFieldsOwnCharacters) {
    GeneralRow row;
    // The length byte claims 200 characters where the field has room for two. The check must stop
    // at those two, giving "11" cut to "1"; reading on would take in V4's length byte and text.
    row.bytes[12] = 200;  // V3, two positions
    row.bytes[13] = '1';
    row.bytes[14] = '1';
    row.bytes[15] = 1;  // V4 follows directly
    row.bytes[16] = '0';
    const RowCheck check = CheckGeneralRow(row);
    EXPECT_EQ(check.Causes, Messages{"NAPAKA DD3 :  11"});
    EXPECT_EQ(row.Text(GeneralField::V3), "1");
    // The correction of V3 must not spill into its neighbour.
    EXPECT_EQ(row.Text(GeneralField::V4), "0");
}

TEST(CheckGeneralRow, CorrectedRowRunsAsCorrected) {
    GeneralRow row;
    row.SetText(GeneralField::V3, "11");
    row.SetText(GeneralField::I10, "10");
    // The returned causes are not needed here, only the change made to the row.
    CheckGeneralRow(row);
    const DecodedGeneralRow decoded = DecodeRow(row);
    // V3 is bit 2, hence 0x04 in both masks: the input is cared about and must be on. I10 cut to
    // "1" sets bit 9.
    EXPECT_EQ(decoded.Inputs.InputMask, 0x04);
    EXPECT_EQ(decoded.Inputs.CareMask, 0x04);
    EXPECT_EQ(decoded.OutputWord, 1u << 9);
}

// The comment line names no field of a traffic-light row; the causes are for the panel.
TEST(CheckTrafficLightRow, CutsWithoutFieldMessages) {
    // An empty `cause` means that no message is expected.
    struct Case {
        TrafficLightField field;
        std::string text, corrected, cause;
    };
    // The same letter "x" is blanked in the input V2 but kept in RD2, which is not tested for a
    // level. Komentar is free text and passes uncut.
    const Case cases[] = {
        {TrafficLightField::RU1, "10", "1", "NAPAKA RU1:  10"}, {TrafficLightField::ZE2, "1x", "1", "NAPAKA ZE2:  1x"},
        {TrafficLightField::V1, "01", "0", "NAPAKA V1:  01"},   {TrafficLightField::V2, "x", "", ""},
        {TrafficLightField::V4, "x1", "", "NAPAKA V4:  x1"},    {TrafficLightField::RD2, "x", "x", ""},
        {TrafficLightField::Komentar, "#LONG NAME", "#LONG NAME", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TrafficLightRow row;
        row.SetText(c.field, c.text);
        const RowCheck check = CheckTrafficLightRow(row);
        EXPECT_FALSE(check.CausesOnCommentLine);
        EXPECT_EQ(check.Causes, c.cause.empty() ? Messages{} : Messages{c.cause});
        EXPECT_EQ(row.Text(c.field), c.corrected);
    }
}

TEST(RowErrorLine, RowNumberFollowsWithoutBlanks) {
    EXPECT_EQ(RowErrorLine(7), "PROGRAMSKA NAPAKA V VRSTICI TABELE :7");
    // 65535 is the largest row number a 16-bit row can carry.
    EXPECT_EQ(RowErrorLine(65535), "PROGRAMSKA NAPAKA V VRSTICI TABELE :65535");
}

TEST(RowErrorLine, ANarrowLineDropsWordsFromTheEndAndKeepsTheNumber) {
    // The full line with ":9" is exactly 37 characters and fits; ":10" makes 38, so TABELE goes.
    // With ":65535" the line without TABELE needs 34, so at width 33 VRSTICI goes too. At 16 even
    // PROGRAMSKA, which needs 17 with the number, is dropped. Width 3 shows that the number stays
    // whole although its six characters exceed the width.
    const struct {
        std::uint16_t row;
        std::size_t width;
        const char* line;
    } cases[] = {
        {9, 37, "PROGRAMSKA NAPAKA V VRSTICI TABELE :9"},
        {10, 37, "PROGRAMSKA NAPAKA V VRSTICI :10"},
        {124, 37, "PROGRAMSKA NAPAKA V VRSTICI :124"},
        {65535, 37, "PROGRAMSKA NAPAKA V VRSTICI :65535"},
        {65535, 34, "PROGRAMSKA NAPAKA V VRSTICI :65535"},
        {65535, 33, "PROGRAMSKA NAPAKA V :65535"},
        {65535, 17, "PROGRAMSKA :65535"},
        {65535, 16, ":65535"},
        {65535, 3, ":65535"},
    };
    for (const auto& c : cases) EXPECT_EQ(RowErrorLine(c.row, c.width), c.line) << c.row << " in " << c.width;
}

}  // namespace
}  // namespace runner
