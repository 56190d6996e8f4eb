/*
 * Checks how OpenTableFile treats a file according to its length, its header and whether another
 * stream holds it. Each test puts bytes on the simulated drive C, opens them through a DOS stream,
 * and compares the result and the host file afterwards. A missing or short file gets the header of
 * the requested kind, and a refused file must keep its bytes. A successful open keeps the table
 * locked until its stream is closed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/opentable.h"
#include "support/headless_fixture.h"
#include "tables/tablekinds.h"

namespace {
namespace fs = std::filesystem;

class OpeningTables : public testing_support::HeadlessTest {
protected:
    // Only the folder is made, so a test that does not call Put starts without a table file.
    void SetUp() override { fs::create_directories(driveC() / "DRONVIK" / "TABELA"); }
    void Put(const std::string& bytes) { std::ofstream(driveC() / "DRONVIK" / "TABELA" / "PROBA.DAT", std::ios::binary) << bytes; }
    std::string File() const { return ReadHostFile("DRONVIK/TABELA/PROBA.DAT"); }
    // The DOS name of the same file that Put writes and File reads on the host.
    static constexpr std::string_view kPath = "C:\\DRONVIK\\TABELA\\PROBA.DAT";
    const std::string header{tables::kGeneralTable.FileHeader};
};

using app::TableRefusal;

TEST_F(OpeningTables, ANewFileHoldsTheHeaderAndNothingElse) {
    textui::TDosStream stream;
    EXPECT_EQ(app::OpenTableFile(stream, kPath, tables::tkGeneral).refusal, TableRefusal::None);
    EXPECT_EQ(File(), header);
}

TEST_F(OpeningTables, TheHeaderIsWrittenOnlyIntoShortFiles) {
    textui::TDosStream stream;
    Put("APLIKACIJA");  // even the start of another kind's header
    EXPECT_EQ(app::OpenTableFile(stream, kPath, tables::tkGeneral).refusal, TableRefusal::None);
    EXPECT_EQ(File(), header);

    // The first open still holds the file, so the stream is closed before the file is replaced and
    // opened again.
    stream.Done();
    // Three bytes are no whole row, yet the file is longer than the header, so it is accepted and
    // nothing is written.
    Put(header + "row");
    EXPECT_EQ(app::OpenTableFile(stream, kPath, tables::tkGeneral).refusal, TableRefusal::None);
    EXPECT_EQ(File(), header + "row");
}

// A file that is no table of the kind, or one the editor cannot take, or one open
// elsewhere, is refused and left as it was.
TEST_F(OpeningTables, RefusedFilesAreLeftUntouched) {
    const std::string trafficLight(tables::kTrafficLightTable.FileHeader);
    const std::string measurement(tables::kMeasurementTable.FileHeader);
    // 65,535 rows of 135 bytes, or 8,847,225 bytes, are the most the editor takes. One whole row
    // more is refused as too long, while the four bytes of a partial row do not count as one.
    const std::string rows65535(std::size_t{65535} * 135, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        tables::TableKind kind;
        TableRefusal refusal;
        tables::TableKind headerKind;
    };
    const Case cases[] = {
        {"traffic light as general", trafficLight + std::string(2 * 57, '\0'), tables::tkGeneral,
         TableRefusal::WrongHeader, tables::tkTrafficLight},
        {"general as measurement", header, tables::tkMeasurement, TableRefusal::WrongHeader, tables::tkGeneral},
        {"measurement as traffic light", measurement, tables::tkTrafficLight, TableRefusal::WrongHeader,
         tables::tkMeasurement},
        {"no table", std::string(60, 'x') + "row", tables::tkGeneral, TableRefusal::WrongHeader, tables::tkNone},
        {"65,536 rows", header + rows65535 + std::string(135, '\0'), tables::tkGeneral, TableRefusal::TooLong,
         tables::tkNone},
        {"65,535 rows and a part", header + rows65535 + "part", tables::tkGeneral, TableRefusal::None, tables::tkNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.bytes);
        textui::TDosStream stream;
        const app::TableFileOpen opened = app::OpenTableFile(stream, kPath, c.kind);
        EXPECT_EQ(opened.refusal, c.refusal);
        // The kind found is given only when a wrong header belongs to another known kind; in the
        // other cases it is tkNone.
        EXPECT_EQ(opened.headerKind, c.headerKind);
        EXPECT_EQ(stream.status == textui::stOk, c.refusal == TableRefusal::None);
        // Comparing inside EXPECT_TRUE keeps a failure from printing strings of several megabytes.
        EXPECT_TRUE(File() == c.bytes);
    }
}

TEST_F(OpeningTables, ATableOpenElsewhereIsRefusedUntilItCloses) {
    Put("abc");  // short: it would get the header
    textui::TDosStream elsewhere(kPath, textui::stOpenRead);
    // Even a stream opened for reading can hold the lock, and that is enough to refuse the open.
    // The three bytes must then stay without a header.
    ASSERT_TRUE(elsewhere.Lock());
    textui::TDosStream stream;
    EXPECT_EQ(app::OpenTableFile(stream, kPath, tables::tkGeneral).refusal, TableRefusal::InUse);
    EXPECT_NE(stream.status, textui::stOk);
    EXPECT_EQ(File(), "abc");

    elsewhere.Done();
    // The refused stream is used again without a Done call, so a refusal must leave it ready for
    // another open.
    EXPECT_EQ(app::OpenTableFile(stream, kPath, tables::tkGeneral).refusal, TableRefusal::None);
    EXPECT_FALSE(textui::TDosStream(kPath, textui::stOpenRead).Lock());  // now this open holds it
}

TEST_F(OpeningTables, AFileThatCannotBeOpenedIsNeverEmptied) {
    Put(header + "rows");
    // With only the read permission left, opening for writing fails for an ordinary user. Creating
    // the file anew at that point would lose its rows.
    fs::permissions(driveC() / "DRONVIK" / "TABELA" / "PROBA.DAT", fs::perms::owner_read);
    textui::TDosStream stream;
    const TableRefusal refusal = app::OpenTableFile(stream, kPath, tables::tkGeneral).refusal;
    if (::geteuid() != 0) {
        EXPECT_EQ(refusal, TableRefusal::CannotOpen);
    }  // root may open it anyway; either way its rows stay
    EXPECT_EQ(File(), header + "rows");
    // The folder does not exist, so the file cannot be created either.
    EXPECT_EQ(app::OpenTableFile(stream, "C:\\DRONVIK\\MANJKA\\PROBA.DAT", tables::tkGeneral).refusal,
              TableRefusal::CannotOpen);
}

}  // namespace
