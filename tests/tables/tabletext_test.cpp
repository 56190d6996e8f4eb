/*
 * Checks that a table file turned into text by DumpTable and read back by LoadTable gives the same
 * bytes, and that bad text is refused with a line number and a message. EditorRows builds files
 * field by field, random bytes stand for damaged files, and a small fixed traffic light file pins
 * the layout and the looser forms the loader takes. Bytes that a cell cannot express travel in
 * lines starting with ~, which the exact round trips depend on.
 */
#include "tables/tabletext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tables/fielddisplay.h"
#include "tables/real6.h"
#include "tables/rowrecord.h"

namespace tables {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes FileOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string Dumped(const Bytes& file, TableKind kind) { return DumpTable(file, kind); }

// A load error is recorded as a failure and gives an empty string, so the test goes on to its next
// file instead of stopping.
std::string Loaded(std::string_view text) {
    const auto result = LoadTable(text);
    if (const auto* error = std::get_if<LoadError>(&result)) {
        ADD_FAILURE() << "line " << error->line << ": " << error->message;
        return {};
    }
    return std::get<LoadedTable>(result).bytes;
}

// --- Rows made the way the field editor makes them -----------------------------------

class EditorRows {
public:
    explicit EditorRows(unsigned seed) : random_(seed) {}

    Bytes Row(TableKind kind) {
        Bytes row(KindInfo(kind).RecordSize, 0);
        if (Chance(10)) return row;  // a row appended and never typed into
        for (const TemplateItem& item : LayoutOf(kind).Items) {
            if (!item.IsField()) continue;
            if (item.IsNumeric()) EditNumber(row, item);
            else EditText(row, item);
        }
        return row;
    }

private:
    bool Chance(int percent) { return Pick(0, 99) < percent; }
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // The calculator edit ends on a text of the field's width; the field stores the
    // nearest Real6 of it.
    void EditNumber(Bytes& row, const TemplateItem& item) {
        if (Chance(30)) return;
        const int integerDigits = item.EditCount - item.Decimals;
        int whole = Pick(0, integerDigits >= 2 ? 99 : 9);
        std::string text = std::to_string(whole);
        // The minus takes a digit's place, so only the last digit stays: 57 becomes -7 and 40
        // becomes -0.
        if (item.TypeLetter == 'r' && Chance(20)) text = "-" + std::to_string(whole % 10);
        if (item.Decimals > 0) text += "." + std::to_string(Pick(0, 9));
        SetFieldValue(row, item, *ParseDecimal(text));
        ASSERT_EQ(DisplayText(item, row, FieldShow::Editing).find('*'), std::string::npos) << text;
    }

    void EditText(Bytes& row, const TemplateItem& item) {
        // Clearing and typing are drawn separately: a field can stay cleared, or get a text with
        // pad characters left behind it that its length does not cover.
        if (Chance(20)) Clear(row, item);
        if (Chance(25)) return;
        std::string typed;
        const int length = Pick(1, item.EditCount);
        for (int i = 0; i < length; ++i) typed += TypedCharacter();
        SetFieldText(row, item, typed);
        // The position is below the length just typed, so that length is at least 1 and the
        // decrement in Delete cannot wrap to 255.
        if (Chance(30)) Delete(row, item, Pick(0, length - 1));
    }

    // Keys 27..255 type themselves; bias towards what tables hold and what the text
    // format must escape.
    char TypedCharacter() {
        // The bar, quote and backslash force escapes; an even draw over 27 to 255 would seldom hit
        // them.
        static constexpr std::string_view kCommon = "01LlDd #|\\\" KONEC";
        if (Chance(60)) return kCommon[static_cast<std::size_t>(Pick(0, static_cast<int>(kCommon.size()) - 1))];
        return static_cast<char>(Pick(27, 255));
    }

    static void Clear(Bytes& row, const TemplateItem& item) {
        std::fill_n(row.begin() + item.DataOffset, item.DataSize, item.PadChar);
        // Set after the fill, which also covers the length byte; the other way round the length
        // would be the pad character.
        row[item.DataOffset] = 0;
    }

    // Del: the characters after the cursor move left, the last position gets a space.
    static void Delete(Bytes& row, const TemplateItem& item, int at) {
        const auto field = row.begin() + item.DataOffset;
        // With abc in a three-position field and at = 0, bc moves left and the last c becomes a
        // space, leaving bc with length 2. The ranges overlap, which std::copy allows because the
        // target starts before the source.
        std::copy(field + 2 + at, field + item.DataSize, field + 1 + at);
        field[item.DataSize - 1] = ' ';
        --field[0];
    }

    // All choices draw from this one generator in turn, so a seed named in a failure trace
    // rebuilds its table, and an added or removed draw changes what follows it.
    std::mt19937 random_;
};

Bytes EditorTable(TableKind kind, int rows, unsigned seed) {
    EditorRows editor(seed);
    Bytes file = FileOf(KindInfo(kind).FileHeader);
    for (int r = 0; r < rows; ++r) {
        const Bytes row = editor.Row(kind);
        file.insert(file.end(), row.begin(), row.end());
    }
    return file;
}

TEST(TableText, EditorTablesOfEveryKindLoadBackToTheirBytes) {
    for (TableKind kind : {tkGeneral, tkTrafficLight, tkMeasurement}) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(testing::Message() << "kind " << int{kind} << " seed " << seed);
            const Bytes file = EditorTable(kind, 25, seed);
            const std::string text = Dumped(file, kind);
            EXPECT_EQ(FileOf(Loaded(text)), file) << text;
        }
    }
}

// Bytes that no editor wrote (damaged lengths, stray bytes after texts, zeros with a
// sign, a foreign header, a cut-off record) still come back exactly.
TEST(TableText, AnyBytesLoadBackExactly) {
    std::mt19937 random(7);
    for (TableKind kind : {tkGeneral, tkTrafficLight, tkMeasurement}) {
        const TableKindInfo& info = KindInfo(kind);
        // Five bytes are fewer than the smallest record, 43, so they form a partial record after
        // six whole rows.
        Bytes file(info.HeaderLength + 6u * info.RecordSize + 5u);
        for (auto& byte : file) byte = static_cast<std::uint8_t>(random());
        const std::string text = Dumped(file, kind);
        EXPECT_EQ(FileOf(Loaded(text)), file) << text;
        // These random bytes do not spell the kind's header, so the dump has to carry it as hidden
        // bytes, like the cut-off record.
        EXPECT_NE(text.find("~ header="), std::string::npos);
        EXPECT_NE(text.find("~ partial="), std::string::npos);
    }
}

Bytes TrafficLightFile() {
    TrafficLightRow row;
    row.SetValue(TrafficLightField::Cas, 5);
    row.SetText(TrafficLightField::V2, "0");
    row.SetText(TrafficLightField::RD1, "1");
    row.SetText(TrafficLightField::ZE2, "1");
    // The bar, the quotes and the space at the end survive only if the dump escapes or quotes
    // them; _cp gives the text in code page 852.
    row.SetText(TrafficLightField::Komentar, "Č|\"x\" "_cp);
    // Only the comment is set, so the time stays six zero bytes, which the dump shows as an empty
    // cell.
    TrafficLightRow end;
    end.SetText(TrafficLightField::Komentar, "KONEC");
    Bytes file = FileOf(kTrafficLightTable.FileHeader);
    file.insert(file.end(), row.bytes.begin(), row.bytes.end());
    file.insert(file.end(), end.bytes.begin(), end.bytes.end());
    return file;
}

// The text is a public format: this pins its look.
TEST(TableText, DumpShowsKindCaptionsAndAlignedCells) {
    EXPECT_EQ(Dumped(TrafficLightFile(), tkTrafficLight),
              "dronvik SEMAFOR\n"
              " ČAS | V1 | V2 | V3 | V4 | RD1 | RU1 | ZE1 | RD2 | RU2 | ZE2  | KOMENTAR\n"
              " 5.0 |    | 0  |    |    | 1   |     |     |     |     | 1    | \"Č\\|\\\"x\\\" \"\n"
              "     |    |    |    |    |     |     |     |     |     |      | KONEC\n");
}

// A number its field cannot hold loads only with its bytes given beside it, as dump writes
// it; trailing zeros are no decimals.
TEST(TableText, AnUnfitNumberNeedsItsBytesBesideIt) {
    const Bytes file = TrafficLightFile();
    Bytes longTime = file;
    const Real6 real = DoubleToReal6(1e8);
    // The time is the first field of a row, so its six bytes start right after the header.
    std::copy(real.bytes.begin(), real.bytes.end(), longTime.begin() + kTrafficLightTable.HeaderLength);
    const std::string text = Dumped(longTime, tkTrafficLight);
    EXPECT_NE(text.find("100000000.0 |"), std::string::npos) << text;
    EXPECT_NE(text.find("~ ČAS="), std::string::npos) << text;
    EXPECT_EQ(FileOf(Loaded(text)), longTime);
    // The cut drops the hidden bytes and all that follows, leaving the unfit number as the last
    // row with nothing to back it.
    const std::string typed = text.substr(0, text.find("~ ČAS"));
    EXPECT_TRUE(std::holds_alternative<LoadError>(LoadTable(typed)));
    std::string zeros = Dumped(file, tkTrafficLight);
    // Both strings have six characters, so only the cell changes. Three decimals load into a field
    // of one because the extra ones are zeros.
    zeros.replace(zeros.find(" 5.0 |"), 6, "5.000|");
    EXPECT_EQ(FileOf(Loaded(zeros)), file);
}

TEST(TableText, CellsMayBeWrittenLoosely) {
    // Remarks, blank lines, a CRLF ending, other letter case and missing padding are accepted.
    // Eleven bars make twelve cells, and 0.0 gives the same zero bytes as an empty time cell.
    const std::string text =
        "; a remark, then a blank line\n"
        "\n"
        "DRONVIK semafor\r\n"
        "ČAS|V1|V2|V3|V4|RD1|RU1|ZE1|RD2|RU2|ZE2|KOMENTAR\n"
        "5|  | 0|||1||||| 1 |\"Č\\|\\\"x\\\" \"\n"
        "0.0" + std::string(11, '|') + " KONEC   \n";
    EXPECT_EQ(FileOf(Loaded(text)), TrafficLightFile());
}

TEST(TableText, KindsByHeaderAndFolder) {
    EXPECT_EQ(KindOfHeader(FileOf(kMeasurementTable.FileHeader)), tkMeasurement);
    EXPECT_EQ(KindOfHeader(FileOf("APLIKACIJA SEMAFOR")), tkNone);  // one byte short
    EXPECT_EQ(KindOfFolder("semafor"), tkTrafficLight);
    EXPECT_EQ(KindOfFolder("TABELE"), tkNone);
}

struct ErrorCase {
    const char* name;
    std::string text;
    int line;
    std::string message;  // the start of it
};

const std::string kGeneralStart =
    "dronvik TABELA\n"
    "ČAS | V1 | V2 | V3 | V4 | V5 | V6 | V7 | V8 | ADvh | Sp | Zg | M1 | M2 | M3 | R1 | R2 | R3 | R4 | KOMENTAR"
    " | DAiz | Vred | I1 | I2 | I3 | I4 | I5 | I6 | I7 | I8 | I9 | I10 | I11 | I12\n";
// 33 bars separate 34 empty cells, one for each caption.
const std::string kEmptyGeneralRow = std::string(33, '|') + "\n";

TEST(TableText, MalformedTextNamesItsLine) {
    const ErrorCase cases[] = {
        {"empty text", "", 1, "no kind line"},
        {"unknown kind", "dronvik TABELE\n", 1, "expected the kind line"},
        {"no captions", "dronvik TABELA\n", 2, "no line of column names"},
        {"wrong captions", "dronvik MERITVE\nČAS | V1 | V2 | R1 | R2 | DAiz | Vred | KOMENTAR\n", 2,
         "expected the column names: ČAS | V1 | V2 | R1 | R2 | DAiz | Vrednost | KOMENTAR"},
        {"a cell too few", kGeneralStart + std::string(32, '|') + "\n", 3, "a row needs 34 cells, this one has 33"},
        {"text too long", kGeneralStart + kEmptyGeneralRow + "|111" + kEmptyGeneralRow.substr(1), 4,
         "V1: longer than 2 characters"},
        {"not a number", kGeneralStart + "1,5" + kEmptyGeneralRow, 3, "ČAS: not a number: 1,5"},
        {"time too long for its field", kGeneralStart + "100" + kEmptyGeneralRow + kEmptyGeneralRow, 3,
         "ČAS: 100 does not fit the field, which holds -9.9 to 99.9"},
        {"more decimals than the field", kGeneralStart + "\n; remark\n" + "1.25" + kEmptyGeneralRow, 5,
         "ČAS: 1.25 has more decimals than the field's 1"},
        {"a long number in the last row", kGeneralStart + kEmptyGeneralRow + std::string(21, '|') + "-12.5" +
         std::string(12, '|') + "\n", 4, "Vred: -12.5 does not fit the field, which holds -9.9 to 99.9"},
        {"open quote", kGeneralStart + "|\"1" + kEmptyGeneralRow.substr(1), 3, "a quote that is not closed"},
        {"bad escape", kGeneralStart + "|\\q" + kEmptyGeneralRow.substr(1), 3, "V1: an unknown escape \\q"},
        {"not code page 852", kGeneralStart + "|€" + kEmptyGeneralRow.substr(1), 3, "a character that is not UTF-8"},
        {"hidden bytes before a row", kGeneralStart + "~ V1=000000\n", 3, "hidden bytes of V1 but no row above"},
        {"hidden bytes that contradict the cell", kGeneralStart + kEmptyGeneralRow + "~ V1=013100\n", 4,
         "V1: the hidden bytes do not match the cell"},
        {"hidden bytes of the wrong size", kGeneralStart + kEmptyGeneralRow + "~ V1=0000\n", 4, "V1 has 3 bytes"},
        {"short header", kGeneralStart + "~ header=00\n", 3, "the header has 60 bytes"},
        {"row after the partial record", kGeneralStart + "~ partial=00\n" + kEmptyGeneralRow, 4,
         "a row after the partial record"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = LoadTable(c.text);
        const auto* error = std::get_if<LoadError>(&result);
        // Ends the whole test, since the checks below read through the pointer, which is null when
        // the text loaded.
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->line, c.line);
        EXPECT_EQ(error->message.substr(0, c.message.size()), c.message) << error->message;
    }
}

}  // namespace
}  // namespace tables
