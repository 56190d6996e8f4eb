#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/opentable.h"
#include "support/headless_fixture.h"
#include "tables/tablekinds.h"

namespace {
namespace fs = std::filesystem;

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
    for (const auto& [name, valid] : cases) EXPECT_EQ(app::IsValidTableFileName(name), valid) << name;
}

class OpeningTables : public testing_support::HeadlessTest {
protected:
    void SetUp() override { fs::create_directories(driveC() / "DRONVIK" / "TABELA"); }
    void Put(const std::string& bytes) { std::ofstream(driveC() / "DRONVIK" / "TABELA" / "PROBA.DAT", std::ios::binary) << bytes; }
    std::string File() const { return ReadHostFile("DRONVIK/TABELA/PROBA.DAT"); }
    static constexpr std::string_view kPath = "C:\\DRONVIK\\TABELA\\PROBA.DAT";
    const std::string header{tables::kGeneralTable.FileHeader};
};

TEST_F(OpeningTables, ANewFileHoldsTheHeaderAndNothingElse) {
    textui::TDosStream stream;
    EXPECT_TRUE(app::OpenTableFile(stream, kPath, header));
    EXPECT_EQ(File(), header);
}

TEST_F(OpeningTables, TheHeaderIsWrittenOnlyIntoShortFiles) {
    textui::TDosStream stream;
    Put("abc");
    EXPECT_TRUE(app::OpenTableFile(stream, kPath, header));
    EXPECT_EQ(File(), header);

    const std::string table = std::string(60, 'x') + "row";
    Put(table);
    EXPECT_TRUE(app::OpenTableFile(stream, kPath, header));
    EXPECT_EQ(File(), table);
}

TEST_F(OpeningTables, AFileThatCannotBeOpenedIsNeverEmptied) {
    Put(header + "rows");
    fs::permissions(driveC() / "DRONVIK" / "TABELA" / "PROBA.DAT", fs::perms::owner_read);
    textui::TDosStream stream;
    const bool opened = app::OpenTableFile(stream, kPath, header);
    if (::geteuid() != 0) {
        EXPECT_FALSE(opened);
    }  // root may open it anyway; either way its rows stay
    EXPECT_EQ(File(), header + "rows");
    EXPECT_FALSE(app::OpenTableFile(stream, "C:\\DRONVIK\\MANJKA\\PROBA.DAT", header));
}

}  // namespace
