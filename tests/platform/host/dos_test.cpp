/*
 * Checks how DOS paths, directory calls and file opens are carried out on a host folder that
 * serves as drive C:. DriveC builds a small tree there and makes C:\DRONVIK current, so relative
 * names in the tests start from that directory. The tests compare the DOS view of a path with the
 * host path it leads to, and failed opens with their DOS error codes. LinksInDriveC adds symbolic
 * links and a folder beside the drive, to check that a link is followed only while it stays
 * inside. The last test covers how the drive's folder is chosen from the environment, with each
 * variable put back afterwards.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/cp852.h"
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
        // The temporary stream closes at the end of the statement, so the three bytes are on disk
        // before any test reads them. The lower-case host name makes upper-case DOS lookups depend
        // on matching without regard to case.
        std::ofstream(driveC() / "DRONVIK" / "TABELA" / "proba.dat") << "abc";
        // ChDir fails for a missing directory, so the tree has to be made first.
        ASSERT_TRUE(dos::ChDir("C:\\DRONVIK"));
    }
};

TEST_F(DriveC, ExpandsPathsRelativeToTheCurrentDirectory) {
    // Expansion works on the text and keeps the case of the names. A drive letter without a
    // backslash is relative to the current directory, so c:X.Dat lands in C:\DRONVIK. Surplus ".."
    // steps stop at the root: from C:\DRONVIK, three of them followed by etc\passwd give
    // C:\etc\passwd.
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
    // Parts that exist take the host's spelling and a part that does not is put in upper case, so
    // a new file gets the name DOS would have given it.
    EXPECT_EQ(dos::HostPath("tabela\\nova.dat"), driveC() / "DRONVIK" / "TABELA" / "NOVA.DAT");
    EXPECT_EQ(dos::HostPath("..\\..\\.."), driveC());
    // Only C: has a host folder; a path on another drive has no host path at all.
    EXPECT_EQ(dos::HostPath("D:\\X.DAT"), std::nullopt);
    EXPECT_EQ(dos::HostPath("C:\\a/..\\..\\b"), driveC() / "B");  // '/' separates as on DOS
    EXPECT_TRUE(dos::FileExists("TABELA\\Proba.Dat"));
    EXPECT_FALSE(dos::ChDir("C:\\MANJKA"));
    // The failed ChDir above must leave the current directory as it was.
    EXPECT_EQ(dos::GetCurDir(), "C:\\DRONVIK");
    EXPECT_TRUE(dos::ChDir("tabela"));
    EXPECT_EQ(dos::GetCurDir(), "C:\\DRONVIK\\TABELA");
    EXPECT_TRUE(dos::ChDir("..\\.."));
    EXPECT_EQ(dos::GetCurDir(), "C:\\");
}

// Students name tables in Slovene: the letters with a caron are letters like any other.
TEST_F(DriveC, NamesWithSloveneLettersMatchWithoutRegardToCaseToo) {
    const fs::path tabela = driveC() / "DRONVIK" / "TABELA";
    std::ofstream(tabela / "šola.dat") << "abc";
    EXPECT_EQ(dos::HostPath("TABELA\\ŠOLA.DAT"_cp), tabela / "šola.dat");
    EXPECT_EQ(dos::HostPath("TABELA\\čaša.dat"_cp), tabela / "ČAŠA.DAT");  // a new file: upper case throughout
    const auto entries = dos::ReadDirectory("TABELA");
    // The host file is in lower case, but the listing gives its name in upper case and in the DOS
    // code page, caron letters included.
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const auto& e) { return e.name == "ŠOLA.DAT"_cp; }));
    EXPECT_TRUE(dos::MatchesWildcard("ŠOLA.DAT"_cp, "š*.dat"_cp));
}

TEST_F(DriveC, ListsDirectoriesAndSearchesTheCurrentOneFirst) {
    auto entries = dos::ReadDirectory("TABELA");
    // A size of one also shows that the listing has no "." or ".." entries.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "PROBA.DAT");
    EXPECT_EQ(entries[0].size, 3u);
    std::ofstream(driveC() / "DRONVIK" / "RIDIZIV.HLP") << "x";
    std::ofstream(driveC() / "DRONVIK" / "TABELA" / "ridiziv.hlp") << "x";
    // Both directories hold the file, and the current one wins although only TABELA is in the
    // search list. After the ChDir below, the same name is found in TABELA instead.
    EXPECT_EQ(dos::FSearch("RIDIZIV.HLP", "C:\\DRONVIK\\TABELA"), "C:\\DRONVIK\\RIDIZIV.HLP");
    ASSERT_TRUE(dos::ChDir("TABELA"));
    EXPECT_EQ(dos::FSearch("RIDIZIV.HLP", "C:\\DRONVIK"), "C:\\DRONVIK\\TABELA\\RIDIZIV.HLP");
    EXPECT_EQ(dos::FSearch("NIKJER.HLP", "C:\\DRONVIK;C:\\"), "");
}

TEST(Wildcards, MatchAsDosDidWithoutRegardToCase) {
    // "?" stands for exactly one character, so K?.DAT takes K1.DAT but not K12.DAT. A pattern must
    // reach the end of the name, so *.dat refuses A.DAT.BAK.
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
    // ReadWrite does not create a missing file; DOS error 2 is "file not found".
    EXPECT_FALSE(file.Open("TABELA\\NOVA.DAT", platform::DosFile::Mode::ReadWrite));
    EXPECT_EQ(file.LastError(), 2);
    // Create makes the file but not the folder it is to lie in.
    EXPECT_FALSE(file.Open("MANJKA\\NOVA.DAT", platform::DosFile::Mode::Create));
    EXPECT_TRUE(file.Open("TABELA\\NOVA.DAT", platform::DosFile::Mode::Create));
    EXPECT_TRUE(file.Write("12345", 5));
    EXPECT_TRUE(file.Seek(3));
    char two[4] = {};
    // Seek(3) leaves two of the five bytes, so asking for four is a short read that returns 2, not
    // an error.
    EXPECT_EQ(file.Read(two, 4), 2);
    EXPECT_EQ(std::string(two, 2), "45");
    EXPECT_EQ(file.Size(), 5);
    EXPECT_FALSE(file.Open("TABELA", platform::DosFile::Mode::ReadOnly));  // a directory
    // DOS error 5 is "access denied", which keeps a directory apart from a missing file, error 2.
    EXPECT_EQ(file.LastError(), 5);
}

// Links in the drive's folder, each to a place outside it or to nowhere, beside a file
// outside that must stay as it is.
class LinksInDriveC : public DriveC {
protected:
    void SetUp() override {
        // The base set-up must run first, as it makes the DRONVIK directory that the links go
        // into.
        DriveC::SetUp();
        outside_ = driveC().parent_path() / (driveC().filename().string() + "-outside");
        fs::create_directories(outside_);
        std::ofstream(outside_ / "SECRET.DAT") << "secret";
        const fs::path dronvik = driveC() / "DRONVIK";
        fs::create_directory_symlink(outside_, dronvik / "VEN");
        // A relative link is resolved from the directory that holds it: from DRONVIK, ".." is the
        // drive's folder and "../.." its parent, where the outside folder lies.
        fs::create_directory_symlink("../../" + outside_.filename().string(), dronvik / "RELVEN");
        fs::create_symlink(outside_ / "SECRET.DAT", dronvik / "SECRET.DAT");
        fs::create_symlink(outside_ / "NEW.DAT", dronvik / "NEW.DAT");  // creating would land outside
        // This link points to itself, so following it never reaches a file; the next one points
        // inside the drive, to a name that does not exist.
        fs::create_symlink("ZANKA.DAT", dronvik / "ZANKA.DAT");
        fs::create_symlink("MANJKA.DAT", dronvik / "PRAZNA.DAT");
        fs::create_directory_symlink("TABELA", dronvik / "NOTER");
        fs::create_symlink("TABELA/proba.dat", dronvik / "KOPIJA.DAT");
    }
    // The outside folder lies beside the drive's folder, not in it, so it is removed here.
    void TearDown() override { fs::remove_all(outside_); }

    // Everything outside, name and bytes.
    std::string Outside() const {
        // After set-up the result is "SECRET.DAT=secret;", so a file added, removed or rewritten
        // outside changes the string.
        std::string all;
        for (const auto& entry : fs::directory_iterator(outside_)) {
            std::ifstream in(entry.path());
            all += entry.path().filename().string() + "=" + std::string(std::istreambuf_iterator<char>(in), {}) + ";";
        }
        return all;
    }

    fs::path outside_;
};

TEST_F(LinksInDriveC, NoLinkLeadsOutOfTheDriveAndARefusedOneIsAsMissing) {
    using Mode = platform::DosFile::Mode;
    // A missing file and a file in a missing folder are different failures, so each link is paired
    // with a missing path of the same depth: VEN\SECRET.DAT with MANJKA\X.DAT.
    struct Case {
        const char* path;
        const char* missingTwin;  // a path of the same shape that is simply not there
    } cases[] = {
        {"SECRET.DAT", "MANJKA.DAT"},       {"NEW.DAT", "MANJKA.DAT"},
        {"ZANKA.DAT", "MANJKA.DAT"},        {"PRAZNA.DAT", "MANJKA.DAT"},
        {"VEN\\SECRET.DAT", "MANJKA\\X.DAT"}, {"ven\\new.dat", "MANJKA\\X.DAT"},
        {"RELVEN\\SECRET.DAT", "MANJKA\\X.DAT"},
    };
    const std::string before = Outside();
    for (const auto& [path, missingTwin] : cases) {
        for (Mode mode : {Mode::ReadOnly, Mode::WriteOnly, Mode::ReadWrite, Mode::Create}) {
            platform::DosFile file, twin;
            EXPECT_FALSE(file.Open(path, mode)) << path;
            // The twin is opened for reading in every round, so even Create on a refused link must
            // report what reading a missing name reports.
            EXPECT_FALSE(twin.Open(missingTwin, Mode::ReadOnly));
            EXPECT_EQ(file.LastError(), twin.LastError()) << path;
        }
        EXPECT_FALSE(dos::FileExists(path)) << path;
        // An ordinary missing name still gets a host path, where it could be created; a refused
        // link gets none.
        EXPECT_EQ(dos::HostPath(path), std::nullopt) << path;
    }
    EXPECT_FALSE(dos::DirectoryExists("VEN"));
    EXPECT_FALSE(dos::ChDir("RELVEN"));
    EXPECT_FALSE(dos::MkDir("VEN\\NOVA"));
    EXPECT_TRUE(dos::ReadDirectory("VEN").empty());
    // Compared after all the Create attempts and the MkDir, any of which would have left a trace
    // if a link had been followed.
    EXPECT_EQ(Outside(), before);
}

TEST_F(LinksInDriveC, LinksThatStayInsideWorkAndTheListShowsOnlyThem) {
    platform::DosFile file;
    ASSERT_TRUE(file.Open("NOTER\\PROBA.DAT", platform::DosFile::Mode::ReadWrite));
    ASSERT_TRUE(file.Open("KOPIJA.DAT", platform::DosFile::Mode::ReadOnly));
    char bytes[3] = {};
    EXPECT_EQ(file.Read(bytes, 3), 3);
    EXPECT_EQ(std::string(bytes, 3), "abc");
    // Creating through a link that stays inside is allowed, and the file lands in the link's
    // target, TABELA.
    EXPECT_TRUE(file.Open("NOTER\\NOVA.DAT", platform::DosFile::Mode::Create));
    EXPECT_TRUE(fs::exists(driveC() / "DRONVIK" / "TABELA" / "NOVA.DAT"));
    EXPECT_TRUE(dos::ChDir("NOTER"));

    std::vector<std::string> names;
    for (const auto& entry : dos::ReadDirectory("C:\\DRONVIK")) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    // Links that stay inside are listed under their own names; the six that lead outside or
    // nowhere are left out. The names are sorted first because a directory has no promised order.
    EXPECT_EQ(names, (std::vector<std::string>{"KOPIJA.DAT", "NOTER", "TABELA"}));
}

TEST_F(DriveC, FilesThatAreNotRegularAreRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo((driveC() / "DRONVIK" / "EGAVGA.BGI").c_str(), 0644), 0);
    for (auto mode : {platform::DosFile::Mode::ReadOnly, platform::DosFile::Mode::ReadWrite,
                      platform::DosFile::Mode::Create}) {
        platform::DosFile file;
        EXPECT_FALSE(file.Open("EGAVGA.BGI", mode));  // a FIFO would block an open for ever
        EXPECT_EQ(file.LastError(), 5);
    }
    // Only a regular file counts as existing, in line with the refused opens above.
    EXPECT_FALSE(dos::FileExists("EGAVGA.BGI"));
}

// The environment variable for the test's length; as it was afterwards.
class EnvironmentSetting {
public:
    EnvironmentSetting(const char* name, const char* value) : name_(name) {
        // The old value is copied before the variable is changed, because the pointer from getenv
        // may not survive a setenv.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~EnvironmentSetting() {
        // An empty optional means the variable was not set at all, so it is removed again instead
        // of being left with an empty value.
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, perhaps over a later setting.
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Started by cron or a service manager, with no HOME, the data goes to the user's home as
// the password database has it, never into the folder the program was started in.
TEST(DefaultDriveRoot, ComesFromTheEnvironmentElseFromThePasswordDatabase) {
    // Both variables are overridden first, or values from the shell that runs the tests could
    // decide the result in place of HOME.
    const EnvironmentSetting drive("DRONVIK_C", ""), xdg("XDG_DATA_HOME", nullptr);
    struct Case {
        const char* home;
        fs::path expected;
    };
    const fs::path passwdHome = getpwuid(getuid())->pw_dir;
    const Case cases[] = {
        {"/home/ana", "/home/ana/.local/share/dronvik/C"},
        {nullptr, passwdHome / ".local/share/dronvik/C"},
        {"", passwdHome / ".local/share/dronvik/C"},
    };
    for (const Case& c : cases) {
        // Destroyed at the end of each round, so HOME has its original value again before the next
        // case sets it.
        const EnvironmentSetting home("HOME", c.home);
        std::string problem;
        // The message tests for null because streaming a null char pointer is undefined.
        EXPECT_EQ(dos::DefaultDriveRoot(problem), c.expected) << (c.home ? c.home : "(unset)");
        EXPECT_EQ(problem, "");
    }
    // With both set, DRONVIK_C wins and is used as it stands, with no dronvik/C added. These
    // objects go before the outer settings of the same variables, so the original values are
    // restored last.
    const EnvironmentSetting data("XDG_DATA_HOME", "/srv/data"), named("DRONVIK_C", "/srv/c");
    std::string problem;
    EXPECT_EQ(dos::DefaultDriveRoot(problem), fs::path("/srv/c"));
}

}  // namespace
