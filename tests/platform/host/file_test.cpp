#include <gtest/gtest.h>

#include <fstream>

#include "platform/file.h"
#include "support/headless_fixture.h"

namespace {
namespace fs = std::filesystem;
using platform::FileLock;

class FileLocks : public testing_support::HeadlessTest {
protected:
    void SetUp() override { std::ofstream(driveC() / "T.DAT") << "table"; }
    fs::path Host() const { return driveC() / "T.DAT"; }
};

// The workbench locks an open table through DosFile; a program beside it asks FileLock.
TEST_F(FileLocks, OneOpenHoldsTheLockUntilItCloses) {
    EXPECT_EQ(FileLock::Try(driveC() / "MISSING.DAT").state(), FileLock::State::NoFile);

    platform::DosFile table;
    ASSERT_TRUE(table.Open("C:\\T.DAT", platform::DosFile::Mode::ReadWrite));
    ASSERT_TRUE(table.Lock());
    EXPECT_EQ(FileLock::Try(Host()).state(), FileLock::State::HeldElsewhere);
    table.Close();

    FileLock held = FileLock::Try(Host());
    EXPECT_EQ(held.state(), FileLock::State::Held);
    EXPECT_EQ(FileLock::Try(Host()).state(), FileLock::State::HeldElsewhere);
    ASSERT_TRUE(table.Open("C:\\T.DAT", platform::DosFile::Mode::ReadWrite));
    EXPECT_FALSE(table.Lock());
    EXPECT_EQ(table.LastError(), platform::kDosSharingViolation);

    held = FileLock::Try(driveC() / "MISSING.DAT");  // the lock held before is let go
    EXPECT_TRUE(table.Lock());
}

// Another program renamed a new file over the table between the open and the lock: the
// lock must be on the file the name leads to now, not on the one that no longer has it.
TEST_F(FileLocks, ALockTakenAfterTheNameMovedOnIsOnTheNewFile) {
    platform::DosFile table;
    ASSERT_TRUE(table.Open("C:\\T.DAT", platform::DosFile::Mode::ReadWrite));
    std::ofstream(driveC() / "NEW.DAT") << "newer";
    fs::rename(driveC() / "NEW.DAT", Host());
    ASSERT_TRUE(table.Lock());
    EXPECT_TRUE(table.Is("C:\\T.DAT"));
    EXPECT_EQ(FileLock::Try(Host()).state(), FileLock::State::HeldElsewhere);
    char bytes[5] = {};
    EXPECT_EQ(table.Read(bytes, sizeof bytes), 5);
    EXPECT_EQ(std::string(bytes, 5), "newer");
}

}  // namespace

namespace {

using OpenFiles = FileLocks;

// A table whose file was deleted from under the workbench (its folder removed, say) takes
// no more rows: they would go with the file, and the user is told instead.
TEST_F(OpenFiles, AFileNoLongerInAnyFolderRefusesWrites) {
    platform::DosFile table;
    ASSERT_TRUE(table.Open("C:\\T.DAT", platform::DosFile::Mode::ReadWrite));
    ASSERT_TRUE(table.Write("row", 3));
    fs::remove(Host());
    EXPECT_FALSE(table.Write("row", 3));
    EXPECT_NE(table.LastError(), 0);
}

}  // namespace
