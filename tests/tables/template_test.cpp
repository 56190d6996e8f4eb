/*
 * Pins the row templates of the three table kinds and the parser that turns templates into
 * layouts. The first tests hold expected positions and totals against KindInfo, which gives the
 * raw strings and sizes, and LayoutOf, which gives the parsed items; the two must agree, since
 * columns from the layout are used to slice the strings. The later tests feed small, empty and
 * overlong templates to ParseTemplate and check that MeasureTemplate reports the same sizes.
 */
#include "tables/template.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <string_view>

#include "tables/tablekinds.h"

namespace tables {
namespace {

// Makes the conversion explicit: a string_view does not turn into a std::string by itself, as the
// braces in kFieldCases would need.
std::string Cp(std::string_view text) { return std::string(text); }

struct FieldCase {
    TableKind kind;
    std::uint16_t field;
    // Offsets run on from field to field, because separators and gaps take display columns but no
    // record bytes. In the general kind field 2 ends at 6 + 3 = 9, where field 3 starts, while the
    // column moves from 5 to 8.
    std::uint16_t offset;
    // A real takes 6 bytes whatever its picture; a text takes one byte more than its s positions,
    // so "sss" has 4 and "ss  " has 3, its trailing blanks being literal.
    std::uint16_t size;
    std::string text;     // the template text of the item
    std::string caption;  // the caption characters above it
    std::uint16_t column;
};

const std::string kComment(20, 's');

// Every field of the three kinds, as the file format documents them.
const FieldCase kFieldCases[] = {
    {tkGeneral, 1, 0, 6, "rr.r", Cp(" ČAS"_cp), 0},
    {tkGeneral, 2, 6, 3, "ss", "V1", 5},
    {tkGeneral, 3, 9, 3, "ss", "V2", 8},
    {tkGeneral, 4, 12, 3, "ss", "V3", 11},
    {tkGeneral, 5, 15, 3, "ss", "V4", 14},
    {tkGeneral, 6, 18, 3, "ss", "V5", 17},
    {tkGeneral, 7, 21, 3, "ss", "V6", 20},
    {tkGeneral, 8, 24, 3, "ss", "V7", 23},
    {tkGeneral, 9, 27, 3, "ss", "V8", 26},
    {tkGeneral, 10, 30, 3, "ss  ", "ADvh", 29},
    {tkGeneral, 11, 33, 6, "rr.r", " Sp ", 34},
    {tkGeneral, 12, 39, 6, "rr.r", " Zg ", 39},
    {tkGeneral, 13, 45, 4, "sss", " M1", 44},
    {tkGeneral, 14, 49, 4, "sss", " M2", 48},
    {tkGeneral, 15, 53, 4, "sss", " M3", 52},
    {tkGeneral, 16, 57, 3, "ss", "R1", 56},
    {tkGeneral, 17, 60, 3, "ss", "R2", 59},
    {tkGeneral, 18, 63, 3, "ss", "R3", 62},
    {tkGeneral, 19, 66, 3, "ss", "R4", 65},
    {tkGeneral, 20, 69, 21, kComment, "      KOMENTAR      ", 68},
    {tkGeneral, 21, 90, 3, "ss  ", "DAiz", 89},
    {tkGeneral, 22, 93, 6, "rr.r", "Vred", 94},
    {tkGeneral, 23, 99, 3, "ss", "I1", 99},
    {tkGeneral, 24, 102, 3, "ss", "I2", 102},
    {tkGeneral, 25, 105, 3, "ss", "I3", 105},
    {tkGeneral, 26, 108, 3, "ss", "I4", 108},
    {tkGeneral, 27, 111, 3, "ss", "I5", 111},
    {tkGeneral, 28, 114, 3, "ss", "I6", 114},
    {tkGeneral, 29, 117, 3, "ss", "I7", 117},
    {tkGeneral, 30, 120, 3, "ss", "I8", 120},
    {tkGeneral, 31, 123, 3, "ss", "I9", 123},
    {tkGeneral, 32, 126, 3, "ss ", "I10", 126},
    {tkGeneral, 33, 129, 3, "ss ", "I11", 130},
    {tkGeneral, 34, 132, 3, "ss ", "I12", 134},

    {tkTrafficLight, 1, 0, 6, "rr.r", Cp(" ČAS"_cp), 0},
    {tkTrafficLight, 2, 6, 3, "ss", "V1", 5},
    {tkTrafficLight, 3, 9, 3, "ss", "V2", 8},
    {tkTrafficLight, 4, 12, 3, "ss", "V3", 11},
    {tkTrafficLight, 5, 15, 3, "ss", "V4", 14},
    {tkTrafficLight, 6, 18, 3, "ss ", "RD1", 21},
    {tkTrafficLight, 7, 21, 3, "ss ", "RU1", 25},
    {tkTrafficLight, 8, 24, 3, "ss ", "ZE1", 29},
    {tkTrafficLight, 9, 27, 3, "ss ", "RD2", 33},
    {tkTrafficLight, 10, 30, 3, "ss ", "RU2", 37},
    {tkTrafficLight, 11, 33, 3, "ss  ", "ZE2 ", 41},
    {tkTrafficLight, 12, 36, 21, kComment, "       KOMENTAR     ", 46},

    {tkMeasurement, 1, 0, 6, "rr.r", Cp(" ČAS"_cp), 0},
    {tkMeasurement, 2, 6, 2, "s ", "V1", 5},
    {tkMeasurement, 3, 8, 2, "s ", "V2", 8},
    {tkMeasurement, 4, 10, 2, "s ", "R1", 11},
    {tkMeasurement, 5, 12, 2, "s ", "R2", 14},
    {tkMeasurement, 6, 14, 2, "s   ", "DAiz", 17},
    {tkMeasurement, 7, 16, 6, "rr      ", "Vrednost", 22},
    {tkMeasurement, 8, 22, 21, kComment, "      KOMENTAR      ", 31},
};

TEST(TemplateLayout, EveryFieldOfTheThreeKindsLiesWhereTheFileFormatPutsIt) {
    for (const FieldCase& c : kFieldCases) {
        SCOPED_TRACE(testing::Message() << "kind " << int{c.kind} << " field " << c.field);
        const TableKindInfo& kind = KindInfo(c.kind);
        const TemplateItem* item = FindField(LayoutOf(c.kind), c.field);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->DataOffset, c.offset);
        EXPECT_EQ(item->DataSize, c.size);
        EXPECT_EQ(item->Column, c.column);
        // One display column per template character, so the item's text and caption
        // are the slices at its column.
        EXPECT_EQ(kind.RowTemplate.substr(item->Column, item->Width()), c.text);
        EXPECT_EQ(kind.ColumnCaption.substr(item->Column, item->Width()), c.caption);
        // The first template character tells the type: texts pad with a blank, while reals carry a
        // zero byte here.
        EXPECT_EQ(item->PadChar, c.text[0] == 's' ? ' ' : '\0');
    }
}

TEST(TemplateLayout, KindTotalsComeFromTheTemplates) {
    struct Case {
        TableKind kind;
        std::uint16_t headerLength, recordSize, displayWidth, fieldCount;
    };
    // The record size is the last field's offset plus its size: 132 + 3 = 135, 36 + 21 = 57, 22 +
    // 21 = 43. One more column follows the last field on display, as in 31 + 20 + 1 = 52.
    for (const Case c : {Case{tkGeneral, 60, 135, 138, 34}, Case{tkTrafficLight, 19, 57, 67, 12},
                         Case{tkMeasurement, 48, 43, 52, 8}}) {
        SCOPED_TRACE(int{c.kind});
        const TableKindInfo& kind = KindInfo(c.kind);
        EXPECT_EQ(kind.HeaderLength, c.headerLength);
        EXPECT_EQ(kind.FileHeader.size(), c.headerLength);
        EXPECT_EQ(kind.RecordSize, c.recordSize);
        EXPECT_EQ(kind.DisplayWidth, c.displayWidth);
        EXPECT_EQ(kind.RowTemplate.size(), c.displayWidth);
        EXPECT_EQ(kind.ColumnCaption.size(), c.displayWidth);
        EXPECT_EQ(LayoutOf(c.kind).FieldCount, c.fieldCount);
        EXPECT_EQ(LayoutOf(c.kind).RecordSize, c.recordSize);
        // Items tile the row without gaps or overlaps.
        std::uint16_t column = 0;
        for (const TemplateItem& item : LayoutOf(c.kind).Items) {
            EXPECT_EQ(item.Column, column);
            column = static_cast<std::uint16_t>(column + item.Width());
        }
        // The loop only compares neighbours, so items missing at the end of the row would show up
        // here alone.
        EXPECT_EQ(column, c.displayWidth);
    }
    // Neither tkNone nor the number 3 stands for one of the three kinds, and both answer with a
    // record size of 0.
    EXPECT_EQ(KindInfo(tkNone).RecordSize, 0);
    EXPECT_EQ(KindInfo(static_cast<TableKind>(3)).RecordSize, 0);
}

TEST(TemplateLayout, HeadersAndCodePageBytes) {
    EXPECT_EQ(kGeneralTable.FileHeader.substr(0, 57), "SEKVENCNA PROGRAMSKA DATOTEKA   Avtor : Orvendalkostini  ");
    // The 57 text bytes and these 3 make up the header length of 60; 0x1A is the DOS end-of-file
    // character.
    EXPECT_EQ(kGeneralTable.FileHeader.substr(57), "\r\n\x1A");
    EXPECT_EQ(kTrafficLightTable.FileHeader, "APLIKACIJA SEMAFOR ");
    EXPECT_EQ(kMeasurementTable.FileHeader, "PROGRAMIRANJE MERITEV KARAKTERISTIK IN ODZIVOV !");
    EXPECT_EQ(kGeneralTable.RowTemplate[4], '\xBA');
    // The literal is split because a hex escape takes in the hex digits after it: unsplit, the A
    // of "AS" would join \xAC. In CP852 0xAC is Č and 0xB3 the thin bar.
    EXPECT_EQ(kGeneralTable.ColumnCaption.substr(0, 5), " \xAC" "AS\xB3");
}

TEST(TemplateLayout, TrafficLightGapHasNoData) {
    const auto& items = LayoutOf(tkTrafficLight).Items;
    // Field 5 covers columns 14 and 15 and field 6 starts at 21; the gap is the three blanks at 17
    // to 19. Field 5's data ends at 15 + 3 = 18, exactly where field 6's begins, so the gap has no
    // bytes.
    const auto gap = std::find_if(items.begin(), items.end(), [](const TemplateItem& i) { return i.Column == 17; });
    ASSERT_NE(gap, items.end());
    EXPECT_FALSE(gap->IsField());
    EXPECT_FALSE(gap->IsSeparator());
    EXPECT_EQ(gap->FieldNumber, 0);
    EXPECT_EQ(gap->TypeLetter, 0);
    EXPECT_EQ(std::string(gap->Picture.begin(), gap->Picture.end()), "   ");
}

TEST(TemplateParser, ItemsOfSmallTemplates) {
    struct Case {
        const char* rowTemplate;
        std::size_t item;
        char typeLetter;
        // A zero byte marks an edit position, other characters are literal. The s suffix on the
        // literals keeps these zeros, where a C string would end at the first.
        std::string picture;
        // Field numbers count fields only, from 1, while the item index counts separators and gaps
        // too: in "ss|ss" the texts are items 0 and 2 but fields 1 and 2. Items that are not
        // fields have number 0.
        std::uint16_t editCount, decimals, dataSize, fieldNumber;
    };
    using namespace std::string_literals;
    // Decimals are the edit positions behind a real's point: "r.rr" has 3 positions, 2 of them
    // decimals. "ss.s" also has 3 but no decimals, and takes 3 + 1 = 4 bytes.
    const Case cases[] = {
        {"rr.r", 0, 'r', "\0\0.\0"s, 3, 1, 6, 1},
        {"r.rr", 0, 'r', "\0.\0\0"s, 3, 2, 6, 1},
        {"RRR", 0, 'R', "\0\0\0"s, 3, 0, 6, 1},
        {"ss.s", 0, 's', "\0\0.\0"s, 3, 0, 4, 1},  // a point in text is literal
        {".rr", 0, 'r', ".\0\0"s, 2, 0, 6, 1},     // a point before any digit is literal
        {"S  ", 0, 'S', "\0  "s, 1, 0, 2, 1},
        {"ss|ss", 1, '\xB3', "", 0, 0, 0, 0},     // "|" shows as a thin bar
        {"ss|ss", 2, 's', "\0\0"s, 2, 0, 3, 2},
        {"ab|", 0, 0, "ab", 0, 0, 0, 0},          // a literal gap
        {"\xBA\xBA", 1, '\xBA', "", 0, 0, 0, 0},  // separators with nothing between
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rowTemplate << " item " << c.item);
        const TemplateLayout layout = ParseTemplate(c.rowTemplate);
        ASSERT_LT(c.item, layout.Items.size());
        const TemplateItem& item = layout.Items[c.item];
        EXPECT_EQ(item.TypeLetter, c.typeLetter);
        EXPECT_EQ(std::string(item.Picture.begin(), item.Picture.end()), c.picture);
        EXPECT_EQ(item.EditCount, c.editCount);
        EXPECT_EQ(item.Decimals, c.decimals);
        EXPECT_EQ(item.DataSize, c.dataSize);
        EXPECT_EQ(item.FieldNumber, c.fieldNumber);
    }
}

// The compile-time sizes come from the same parser, keeping only widths: they must add up
// to what the full parse gives.
TEST(TemplateParser, MeasuredSizesAreTheParsedOnes) {
    // The mixed template puts separators and a gap among fields; the 300 characters check that
    // both functions cut at the same length.
    for (const std::string& rowTemplate :
         {std::string(kGeneralTable.RowTemplate), std::string(kTrafficLightTable.RowTemplate),
          std::string(kMeasurementTable.RowTemplate), std::string("rr.r|ab\xBA  S"), std::string(300, 's'), std::string()}) {
        SCOPED_TRACE(rowTemplate);
        const TemplateLayout parsed = ParseTemplate(rowTemplate);
        const TemplateSizes measured = MeasureTemplate(rowTemplate);
        EXPECT_EQ(measured.RecordSize, parsed.RecordSize);
        EXPECT_EQ(measured.DisplayWidth, parsed.DisplayWidth);
        EXPECT_EQ(measured.FieldCount, parsed.FieldCount);
    }
    // Being a static_assert, this also requires that MeasureTemplate can run at compile time; the
    // sum is 6 + 3.
    static_assert(MeasureTemplate("rr.r|ss").RecordSize == 9);  // a Real6, then a 2-position text of 3 bytes
}

TEST(TemplateParser, EmptyAndOverlongTemplates) {
    const TemplateLayout empty = ParseTemplate("");
    EXPECT_TRUE(empty.Items.empty());
    EXPECT_EQ(empty.RecordSize, 0);
    // Looking up a number that no field has yields null.
    EXPECT_EQ(FindField(empty, 1), nullptr);

    // Only the first 255 characters count: 255 positions make one 256-byte field.
    const TemplateLayout longOne = ParseTemplate(std::string(300, 's'));
    ASSERT_EQ(longOne.Items.size(), 1u);
    EXPECT_EQ(longOne.Items[0].EditCount, 255);
    EXPECT_EQ(longOne.RecordSize, 256);
    EXPECT_EQ(longOne.DisplayWidth, 255);
}

}  // namespace
}  // namespace tables
