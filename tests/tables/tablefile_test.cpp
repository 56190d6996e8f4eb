/*
 * Checks the arithmetic that ties a table file's size to its header and rows, and the rules for
 * its name, with plain values and no window or open stream. Sizes go in as numbers, and the
 * results must agree with each other: the row count also serves as the index of the append row,
 * whose offset is then checked. Header checks get the file's first bytes beside its size, so large
 * files need no data. The tests share no state and can run in any order.
 */
#include "tables/tablefile.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tables {
namespace {

TEST(TableFile, RowsOfFilesOfAnyLength) {
    struct Case {
        const TableKindInfo& kind;
        std::int64_t size;
        std::uint32_t rows, partial;
        bool needsHeader;
    };
    // Rows are whole records behind the header, and the rest is partial: 265 bytes less 60 leave
    // 205, which is one record of 135 and 70 over. One byte short of the header means no rows and
    // a header to write. A count too large for 32 bits stops at the largest value with no partial
    // bytes.
    const Case cases[] = {
        {kGeneralTable, 0, 0, 0, true},
        {kGeneralTable, 59, 0, 0, true},
        {kGeneralTable, 60, 0, 0, false},
        {kGeneralTable, 60 + 135 + 70, 1, 70, false},
        {kGeneralTable, 60 + 300 * 135, 300, 0, false},
        {kTrafficLightTable, 19 + 3 * 57 + 56, 3, 56, false},
        {kMeasurementTable, 47, 0, 0, true},
        {kMeasurementTable, 48 + 43, 1, 0, false},
        {kGeneralTable, -1, 0, 0, true},                                  // a size that could not be read
        {kGeneralTable, 60 + std::int64_t{135} * 5'000'000'000, 0xFFFFFFFF, 0, false},  // no wrap
        {kNoTable, 1000, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(RowCount(c.kind, c.size), c.rows);
        EXPECT_EQ(PartialRecordBytes(c.kind, c.size), c.partial);
        EXPECT_EQ(NeedsHeader(c.kind, c.size), c.needsHeader);
    }
}

// The span only borrows the text, so the string must outlive the call that uses it.
std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(TableFile, AFileFitsItsKindOnlyWithItsHeaderAndRowsTheEditorCounts) {
    const std::string general(kGeneralTable.FileHeader), trafficLight(kTrafficLightTable.FileHeader);
    // 65535 rows end at byte 8847285. Another 134 bytes are still a partial record and fit; the
    // 135th completes row 65536 and is refused.
    const std::int64_t mostRows = 60 + std::int64_t{135} * 65535;
    struct Case {
        const char* name;
        const TableKindInfo& kind;
        std::string start;
        std::int64_t size;
        FileFit fit;
    };
    const Case cases[] = {
        {"its own header", kGeneralTable, general, 60, FileFit::Fits},
        {"short: the header is written", kGeneralTable, "APLIKACIJA", 10, FileFit::NeedsHeader},
        {"another kind's header", kGeneralTable, trafficLight + std::string(41, 'x'), 60 + 57, FileFit::WrongHeader},
        {"the other way round", kTrafficLightTable, general, 60, FileFit::WrongHeader},
        {"no header", kMeasurementTable, std::string(48, 'x'), 48, FileFit::WrongHeader},
        {"one byte off", kTrafficLightTable, "APLIKACIJA SEMAFOR_", 19, FileFit::WrongHeader},
        {"the most rows", kGeneralTable, general, mostRows + 134, FileFit::Fits},
        {"one row more", kGeneralTable, general, mostRows + 135, FileFit::TooManyRows},
    };
    for (const Case& c : cases) EXPECT_EQ(FitOf(c.kind, Bytes(c.start), c.size), c.fit) << c.name;
}

TEST(TableFile, AppendingOverAPartialRecord) {
    // The append row starts at 195, on the 70 partial bytes, and ends at 330, so writing it covers
    // them and adds only 65 bytes.
    const std::int64_t size = 60 + 135 + 70;
    const std::uint32_t appendRow = RowCount(kGeneralTable, size);
    EXPECT_EQ(RowOffset(kGeneralTable, appendRow), 195);
    EXPECT_EQ(RowOffset(kGeneralTable, appendRow) + kGeneralTable.RecordSize, 330);
}

TEST(TableFile, RowOffsetsBeyondSixteenBits) {
    EXPECT_EQ(RowOffset(kGeneralTable, 0), 60);
    // 40695 passes the signed 16-bit limit, and the next offset, 3735514, the unsigned one.
    EXPECT_EQ(RowOffset(kGeneralTable, 301), 60 + 40635);
    EXPECT_EQ(RowOffset(kTrafficLightTable, 65535), 19 + std::int64_t{65535} * 57);
}

TEST(TableFileNames, FollowTheEightDotDatRule) {
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"C:\\DRONVIK\\TABELA\\PROBA.DAT", true}, {"C:\\DRONVIK\\TABELA\\proba.dat", true},
        {"C:\\DRONVIK\\TABELA\\PROBA.TXT", false}, {"C:\\DRONVIK\\TABELA\\PROBA.Dat", false},
        {"C:\\DRONVIK\\TABELA\\DEVETZNAK.DAT", false}, {"C:\\DRONVIK\\TABELA\\OSEMZNAK.DAT", true},
        {"C:PROBA.DAT", true},                    {"C:\\DRONVIK\\TABELA\\PROBA", false},
        {"C:\\DRONVIK\\TABELA\\.DAT", true},      {"C:\\DRONVIK\\TABELA\\A.B.DAT", false},
    };
    for (const auto& [name, valid] : cases) EXPECT_EQ(IsValidTableFileName(name), valid) << name;
}

// An uploaded or handed-in name is a bare name that the file dialog would also take.
TEST(TableFileNames, UploadsTakeOnlyNamesTheProgramTakes) {
    // Stricter than the rule for full paths: an empty base, accepted there, is refused here.
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"PROBA.DAT", true},     {"proba.dat", true},  {"PROBA.Dat", false}, {"proba.dAT", false},
        {".DAT", false},         {"A.B.DAT", false},   {"OSEMZNAK.DAT", true}, {"DEVETZNAK.DAT", false},
        {"TABELA\\X.DAT", false}, {"C:X.DAT", false},  {"A B.DAT", false},   {"\xE6OLA.DAT", true},  // ŠOLA
    };
    for (const auto& [name, valid] : cases) EXPECT_EQ(IsUploadedTableName(name), valid) << name;
}

}  // namespace

}  // namespace tables
