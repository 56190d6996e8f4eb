// Replacing part of a table file: old or new whole at every moment, the mode, the lock and
// a link kept.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
        for (const auto& entry : fs::directory_iterator(driveC()))
            if (entry.path().filename().string().front() != '.') names.push_back(entry.path().filename().string());
        return names;
    }
};

std::optional<SpliceStep> killAt;
void KillAtStep(SpliceStep step) {
    if (killAt == step) ::raise(SIGKILL);
}

bool SpliceIn(const std::string& dosPath) {
    DosFile table;
    return table.Open(dosPath, DosFile::Mode::ReadWrite) && table.Lock() &&
           table.Splice(200'006, 0, std::string(135, 'n'));
}

// A process killed between any two steps of the rewrite leaves the old file or the new
// one, whole, under the table's name, and nothing else a user sees.
TEST_F(Splice, AProcessKilledAtAnyStepLeavesTheOldFileOrTheNewWhole) {
    struct Case {
        const char* name;
        std::optional<SpliceStep> killed;
        const std::string& left;
    };
    const Case cases[] = {
        {"the new file made", SpliceStep::Created, kOld},
        {"half of it written", SpliceStep::HalfWritten, kOld},
        {"all of it written, not synced", SpliceStep::Written, kOld},
        {"synced, not renamed", SpliceStep::Synced, kOld},
        {"renamed", SpliceStep::Renamed, kNew},
        {"not killed", std::nullopt, kNew},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(Host(), std::ios::binary | std::ios::trunc) << kOld;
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
        EXPECT_TRUE(Content(Host()) == c.left) << "size " << Content(Host()).size();
        EXPECT_EQ(VisibleNames(), std::vector<std::string>{"T.DAT"});
        EXPECT_EQ(FileLock::Try(Host()).state(), FileLock::State::Held) << "the dead process's lock went with it";
    }
}

TEST_F(Splice, KeepsTheModeTheLockAndTheOpenFile) {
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
    EXPECT_EQ(Content(Host()), kOld);
    EXPECT_EQ(table.Size(), static_cast<std::int64_t>(kOld.size()));
    table.Close();
    EXPECT_EQ(FileLock::Try(Host()).state(), FileLock::State::Held);
}

TEST_F(Splice, ThroughALinkRewritesItsTarget) {
    fs::create_symlink("T.DAT", driveC() / "L.DAT");
    ASSERT_TRUE(SpliceIn("C:\\L.DAT"));
    EXPECT_TRUE(fs::is_symlink(driveC() / "L.DAT"));
    EXPECT_EQ(Content(Host()), kNew);
}

TEST_F(Splice, ARangeOutsideTheFileChangesNothing) {
    DosFile table;
    ASSERT_TRUE(table.Open("C:\\T.DAT", DosFile::Mode::ReadWrite));
    EXPECT_FALSE(table.Splice(static_cast<std::int64_t>(kOld.size()) - 10, 11, ""));
    EXPECT_FALSE(table.Splice(-1, 0, "x"));
    EXPECT_EQ(Content(Host()), kOld);
}

}  // namespace
