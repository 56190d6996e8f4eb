#include <gtest/gtest.h>

#include <fstream>

#include "platform/dos.h"
#include "platform/file.h"
#include "support/headless_fixture.h"

namespace {
namespace dos = platform::dos;
namespace fs = std::filesystem;

class DriveC : public testing_support::HeadlessTest {
protected:
    void SetUp() override {
        fs::create_directories(driveC() / "DRONVIK" / "TABELA");
        std::ofstream(driveC() / "DRONVIK" / "TABELA" / "proba.dat") << "abc";
        ASSERT_TRUE(dos::ChDir("C:\\DRONVIK"));
    }
};

TEST_F(DriveC, ExpandsPathsRelativeToTheCurrentDirectory) {
    struct Case {
        const char* path;
        const char* expanded;
    } cases[] = {
        {"tabela\\proba.dat", "C:\\DRONVIK\\tabela\\proba.dat"},
        {"C:\\DRONVIK\\TABELA\\PROBA.DAT", "C:\\DRONVIK\\TABELA\\PROBA.DAT"},
        {"\\x.dat", "C:\\x.dat"},
        {"c:X.Dat", "C:\\DRONVIK\\X.Dat"},
        {"..\\..\\..\\etc\\passwd", "C:\\etc\\passwd"},
        {".\\TABELA\\..\\.\\K1.DAT", "C:\\DRONVIK\\K1.DAT"},
        {"C:\\", "C:\\"},
    };
    for (const auto& [path, expanded] : cases) EXPECT_EQ(dos::FExpand(path), expanded) << path;
}

TEST_F(DriveC, FindsHostFilesWithoutRegardToCaseAndNeverLeavesTheDrive) {
    EXPECT_EQ(dos::HostPath("C:\\dronvik\\Tabela\\PROBA.DAT"), driveC() / "DRONVIK" / "TABELA" / "proba.dat");
    EXPECT_EQ(dos::HostPath("tabela\\nova.dat"), driveC() / "DRONVIK" / "TABELA" / "NOVA.DAT");
    EXPECT_EQ(dos::HostPath("..\\..\\.."), driveC());
    EXPECT_EQ(dos::HostPath("D:\\X.DAT"), std::nullopt);
    EXPECT_EQ(dos::HostPath("C:\\a/..\\..\\b"), driveC() / "B");  // '/' separates as on DOS
    EXPECT_TRUE(dos::FileExists("TABELA\\Proba.Dat"));
    EXPECT_FALSE(dos::ChDir("C:\\MANJKA"));
    EXPECT_EQ(dos::GetCurDir(), "C:\\DRONVIK");
    EXPECT_TRUE(dos::ChDir("tabela"));
    EXPECT_EQ(dos::GetCurDir(), "C:\\DRONVIK\\TABELA");
    EXPECT_TRUE(dos::ChDir("..\\.."));
    EXPECT_EQ(dos::GetCurDir(), "C:\\");
}

TEST_F(DriveC, ListsDirectoriesAndSearchesTheCurrentOneFirst) {
    auto entries = dos::ReadDirectory("TABELA");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "PROBA.DAT");
    EXPECT_EQ(entries[0].size, 3u);
    std::ofstream(driveC() / "DRONVIK" / "RIDIZIV.HLP") << "x";
    std::ofstream(driveC() / "DRONVIK" / "TABELA" / "ridiziv.hlp") << "x";
    EXPECT_EQ(dos::FSearch("RIDIZIV.HLP", "C:\\DRONVIK\\TABELA"), "C:\\DRONVIK\\RIDIZIV.HLP");
    ASSERT_TRUE(dos::ChDir("TABELA"));
    EXPECT_EQ(dos::FSearch("RIDIZIV.HLP", "C:\\DRONVIK"), "C:\\DRONVIK\\TABELA\\RIDIZIV.HLP");
    EXPECT_EQ(dos::FSearch("NIKJER.HLP", "C:\\DRONVIK;C:\\"), "");
}

TEST(Wildcards, MatchAsDosDidWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* wildcard;
        bool matches;
    } cases[] = {
        {"PROBA.DAT", "*.dat", true}, {"proba.Dat", "*.DAT", true}, {"PROBA.TXT", "*.dat", false},
        {"K1.DAT", "K?.DAT", true},   {"K12.DAT", "K?.DAT", false}, {"A.DAT.BAK", "*.dat", false},
        {"X", "*", true},             {"", "*.dat", false},
    };
    for (const auto& [name, wildcard, matches] : cases)
        EXPECT_EQ(dos::MatchesWildcard(name, wildcard), matches) << name << " " << wildcard;
}

TEST_F(DriveC, FilesOpenByModeAndReportDosErrors) {
    platform::DosFile file;
    EXPECT_FALSE(file.Open("TABELA\\NOVA.DAT", platform::DosFile::Mode::ReadWrite));
    EXPECT_EQ(file.LastError(), 2);
    EXPECT_FALSE(file.Open("MANJKA\\NOVA.DAT", platform::DosFile::Mode::Create));
    EXPECT_TRUE(file.Open("TABELA\\NOVA.DAT", platform::DosFile::Mode::Create));
    EXPECT_TRUE(file.Write("12345", 5));
    EXPECT_TRUE(file.Seek(3));
    char two[4] = {};
    EXPECT_EQ(file.Read(two, 4), 2);
    EXPECT_EQ(std::string(two, 2), "45");
    EXPECT_EQ(file.Size(), 5);
    EXPECT_FALSE(file.Open("TABELA", platform::DosFile::Mode::ReadOnly));  // a directory
    EXPECT_EQ(file.LastError(), 5);
}

}  // namespace
