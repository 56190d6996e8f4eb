// Replacing part of a table file: old or new whole at every moment, the mode, the lock and
// a link kept.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/file.h"
#include "platform/rewrite.h"
#include "support/headless_fixture.h"

namespace {
namespace fs = std::filesystem;
using platform::DosFile;
using platform::FileLock;
using platform::files::SpliceStep;

// The header's 6 bytes and 200,000 a's put the first b at offset 200,006, the position that the
// inserts below use.
const std::string kOld = std::string("HEADER") + std::string(200'000, 'a') + std::string(200'000, 'b');
// Row-sized bytes in at the start of the b's, as an insert does.
const std::string kNew = kOld.substr(0, 200'006) + std::string(135, 'n') + kOld.substr(200'006);

class Splice : public testing_support::HeadlessTest {
protected:
    void SetUp() override { std::ofstream(Host(), std::ios::binary) << kOld; }
    fs::path Host() const { return driveC() / "T.DAT"; }
    std::string Content(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // The names a user can see beside the table: the folder without hidden ones.
    std::vector<std::string> VisibleNames() const {
        std::vector<std::string> names;
        // Names that begin with a dot are skipped, so a hidden file left by a killed rewrite would
        // not count.
        for (const auto& entry : fs::directory_iterator(driveC()))
            if (entry.path().filename().string().front() != '.') names.push_back(entry.path().filename().string());
        return names;
    }
};

// While this is empty it equals no step, so the hook lets the rewrite run to its end.
std::optional<SpliceStep> killAt;
void KillAtStep(SpliceStep step) {
    // SIGKILL cannot be caught, so no destructor or handler gets to tidy up, as in a real sudden
    // death.
    if (killAt == step) ::raise(SIGKILL);
}

// Opens, locks and then inserts 135 bytes at the first b, removing none. The chain stops at the
// first failure, so true means that all three worked.
bool SpliceIn(const std::string& dosPath) {
    DosFile table;
    return table.Open(dosPath, DosFile::Mode::ReadWrite) && table.Lock() &&
           table.Splice(200'006, 0, std::string(135, 'n'));
}

// The names a crash may leave beside the table: copies and journals, all hidden.
std::vector<std::string> HiddenNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().front() == '.') names.push_back(entry.path().filename().string());
    return names;
}

// A process killed between any two steps of the rewrite leaves the old file or the new
// one, whole, under the table's name, once the next program has the table open under its
// lock; nothing else a user sees, and no hidden copy or journal is left then. A table with a
// second hard link is rewritten in place, through a journal.
TEST_F(Splice, AProcessKilledAtAnyStepLeavesTheOldFileOrTheNewWhole) {
    struct Case {
        const char* name;
        std::optional<SpliceStep> killed;
        bool linked;
        const std::string& left;
    };
    const Case cases[] = {
        {"the new file made", SpliceStep::Created, false, kOld},
        {"half of it written", SpliceStep::HalfWritten, false, kOld},
        {"all of it written, not synced", SpliceStep::Written, false, kOld},
        {"synced, not renamed", SpliceStep::Synced, false, kOld},
        {"renamed", SpliceStep::Renamed, false, kNew},
        {"not killed", std::nullopt, false, kNew},
        {"in place: the journal synced", SpliceStep::Journaled, true, kOld},
        {"in place: the file partly overwritten", SpliceStep::PartlyOverwritten, true, kOld},
        {"in place: not killed", std::nullopt, true, kNew},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(driveC() / "LINK.DAT");
        std::ofstream(Host(), std::ios::binary | std::ios::trunc) << kOld;
        if (c.linked) fs::create_hard_link(Host(), driveC() / "LINK.DAT");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            killAt = c.killed;
            platform::files::SetSpliceStepHook(KillAtStep);
            ::_exit(SpliceIn("C:\\T.DAT") ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(WIFSIGNALED(status), c.killed.has_value());
        if (!c.killed) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
        EXPECT_EQ(VisibleNames().size(), c.linked ? 2u : 1u);
        EXPECT_EQ(FileLock::Try(Host()).state(), FileLock::State::Held) << "the dead process's lock went with it";
        DosFile next;
        ASSERT_TRUE(next.Open("C:\\T.DAT", DosFile::Mode::ReadWrite));
        ASSERT_TRUE(next.Lock());
        EXPECT_TRUE(Content(Host()) == c.left) << "size " << Content(Host()).size();
        if (c.linked) {
            EXPECT_TRUE(fs::equivalent(Host(), driveC() / "LINK.DAT")) << "the links stay one file";
        }
        EXPECT_EQ(HiddenNames(driveC()), std::vector<std::string>{}) << "what the crash left is gone";
    }
}

// A copy is removed only when no process holds it: a writer keeps its copy locked.
TEST_F(Splice, OnlyCopiesNoProcessHoldsAreRemoved) {
    const auto make = [&](const char* name) {
        std::ofstream(driveC() / name) << "copy";
        return driveC() / name;
    };
    make(".T.DAT.dead01");
    const FileLock writing = FileLock::Try(make(".T.DAT.live01"));
    ASSERT_EQ(writing.state(), FileLock::State::Held);
    make(".T.DAT.notes");     // not a copy's name
    make(".DRUGA.DAT.dead02");  // another table's
    DosFile table;
    ASSERT_TRUE(table.Open("C:\\T.DAT", DosFile::Mode::ReadWrite));
    ASSERT_TRUE(table.Lock());
    std::vector<std::string> left = HiddenNames(driveC());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".DRUGA.DAT.dead02", ".T.DAT.live01", ".T.DAT.notes"}));
}

// Another user inserting into a shared class folder's table: the table keeps its owner and
// its hard links; where neither a copy nor a journal can be made, the refusal says why.
TEST_F(Splice, AnotherUsersRewriteKeepsOwnerAndLinksOrSaysWhyNot) {
    constexpr uid_t kOwner = 4321, kStudent = 65534;
    fs::permissions(driveC(), fs::perms::all);
    const fs::path folder = driveC() / "RAZRED";
    struct Case {
        const char* name;
        fs::perms folderMode;
        bool linked;
        int error;  // of the splice, 0 when it succeeds
    };
    const Case cases[] = {
        {"a writable folder", fs::perms::all, false, 0},
        {"a second hard link", fs::perms::all, true, 0},
        {"a sticky folder", fs::perms::all | fs::perms::sticky_bit, false, 0},
        {"a read-only folder", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec,
         false, platform::kDosWriteProtected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directory(folder);
        const fs::path table = folder / "T.DAT";
        std::ofstream(table, std::ios::binary) << kOld;
        ASSERT_EQ(::chown(table.c_str(), kOwner, kOwner), 0);
        fs::permissions(table, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
        if (c.linked) fs::create_hard_link(table, folder / "LINK.DAT");
        fs::permissions(folder, c.folderMode);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(kStudent) != 0 || ::setuid(kStudent) != 0) ::_exit(100);
            DosFile file;
            const bool spliced = file.Open("C:\\RAZRED\\T.DAT", DosFile::Mode::ReadWrite) && file.Lock() &&
                                 file.Splice(200'006, 0, std::string(135, 'n'));
            ::_exit(spliced ? 0 : file.LastError());
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.error);
        EXPECT_TRUE(Content(table) == (c.error ? kOld : kNew)) << "size " << Content(table).size();
        struct stat info {};
        ASSERT_EQ(::stat(table.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, kOwner);
        EXPECT_EQ(info.st_gid, kOwner);
        if (c.linked) {
            EXPECT_TRUE(fs::equivalent(table, folder / "LINK.DAT"));
        }
        EXPECT_EQ(HiddenNames(folder), std::vector<std::string>{});
        fs::permissions(folder, fs::perms::all);
    }
}

TEST_F(Splice, KeepsTheModeTheLockAndTheOpenFile) {
    // Mode 0640 differs from the 0644 a new file gets under the common umask of 022, so a mode
    // that was not carried over would show.
    fs::permissions(Host(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    DosFile table;
    ASSERT_TRUE(table.Open("C:\\T.DAT", DosFile::Mode::ReadWrite));
    ASSERT_TRUE(table.Lock());
    ASSERT_TRUE(table.Splice(200'006, 0, std::string(135, 'n')));
    EXPECT_EQ(Content(Host()), kNew);
    EXPECT_EQ(fs::status(Host()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FileLock::Try(Host()).state(), FileLock::State::HeldElsewhere) << "the new file is locked";
    EXPECT_TRUE(table.Is("C:\\T.DAT")) << "the object has the new file open";
    // Taking the insert back through the same object.
    ASSERT_TRUE(table.Splice(200'006, 135, ""));
    // Removing the same 135 bytes must restore the old content, which also shows that the object
    // can splice again after a first rewrite.
    EXPECT_EQ(Content(Host()), kOld);
    EXPECT_EQ(table.Size(), static_cast<std::int64_t>(kOld.size()));
    table.Close();
    EXPECT_EQ(FileLock::Try(Host()).state(), FileLock::State::Held);
}

TEST_F(Splice, ThroughALinkRewritesItsTarget) {
    fs::create_symlink("T.DAT", driveC() / "L.DAT");
    ASSERT_TRUE(SpliceIn("C:\\L.DAT"));
    // Renaming a new file over L.DAT itself would replace the link and leave T.DAT old, so the
    // link must survive and its target must change.
    EXPECT_TRUE(fs::is_symlink(driveC() / "L.DAT"));
    EXPECT_EQ(Content(Host()), kNew);
}

TEST_F(Splice, ARangeOutsideTheFileChangesNothing) {
    DosFile table;
    ASSERT_TRUE(table.Open("C:\\T.DAT", DosFile::Mode::ReadWrite));
    // Removing 11 bytes from 10 before the end would run one byte past it. The range is refused as
    // a whole and not shortened to fit.
    EXPECT_FALSE(table.Splice(static_cast<std::int64_t>(kOld.size()) - 10, 11, ""));
    EXPECT_FALSE(table.Splice(-1, 0, "x"));
    EXPECT_EQ(Content(Host()), kOld);
}

}  // namespace
