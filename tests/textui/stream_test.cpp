#include "textui/stream.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/faulty_stream.h"
#include "support/headless_fixture.h"

namespace {

using namespace textui;

class StreamTest : public testing_support::HeadlessTest {
protected:
    void PutHostFile(const std::string& name, const std::string& bytes) {
        std::ofstream(driveC() / name, std::ios::binary) << bytes;
    }
    bool HostFileExists(const std::string& name) const {
        return std::filesystem::exists(driveC() / name);
    }
};

struct OpenCase {
    const char* name;
    std::uint16_t mode;
    bool fileExists;
    int status;         // after the open
    bool canRead;       // the existing content can be read
    bool canWrite;
    bool fileAfterOpen;
    int sizeAfterOpen;  // -1 when not open
};

TEST_F(StreamTest, OpenModesOnMissingAndExistingFiles) {
    const OpenCase cases[] = {
        {"create missing", stCreate, false, stOk, false, true, true, 0},
        {"create existing empties it", stCreate, true, stOk, false, true, true, 0},
        {"read missing", stOpenRead, false, stInitError, false, false, false, -1},
        {"read existing", stOpenRead, true, stOk, true, false, true, 4},
        {"write missing", stOpenWrite, false, stInitError, false, false, false, -1},
        {"write existing", stOpenWrite, true, stOk, false, true, true, 4},
        {"read/write missing", stOpen, false, stInitError, false, false, false, -1},
        {"read/write existing", stOpen, true, stOk, true, true, true, 4},
        {"unknown mode", 0x1234, true, stInitError, false, false, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(driveC() / "T.DAT");
        if (c.fileExists) PutHostFile("T.DAT", "ABCD");

        TDosStream stream("C:\\T.DAT", c.mode);
        EXPECT_EQ(stream.status, c.status);
        EXPECT_EQ(HostFileExists("T.DAT"), c.fileAfterOpen);
        EXPECT_EQ(stream.GetSize(), c.sizeAfterOpen);
        if (c.status == stInitError) {
            EXPECT_NE(stream.errorInfo, 0);
            continue;
        }

        char got[4] = {'x', 'x', 'x', 'x'};
        stream.Read(got, 4);
        EXPECT_EQ(stream.status == stOk, c.canRead);
        if (c.canRead) {
            EXPECT_EQ(std::string(got, 4), "ABCD");
        }
        stream.Reset();
        stream.Seek(0);
        stream.Write("WXYZ", 4);
        EXPECT_EQ(stream.status == stOk, c.canWrite);
    }
}

TEST_F(StreamTest, ReadOnlyFileOpensForReadingOnly) {
    if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
    PutHostFile("RO.DAT", "ABCD");
    std::filesystem::permissions(driveC() / "RO.DAT", std::filesystem::perms::owner_read);
    EXPECT_EQ(TDosStream("C:\\RO.DAT", stOpenRead).status, stOk);
    for (std::uint16_t mode : {stOpenWrite, stOpen}) {
        TDosStream stream("C:\\RO.DAT", mode);
        EXPECT_EQ(stream.status, stInitError);
        EXPECT_EQ(stream.errorInfo, 5);  // access denied
    }
}

TEST_F(StreamTest, ReadPastTheEndFailsWholeAndSticksUntilReset) {
    PutHostFile("T.DAT", "ABCDEF");
    TDosStream stream("C:\\T.DAT", stOpen);
    char record[4];
    stream.Read(record, 4);
    ASSERT_EQ(stream.status, stOk);

    std::fill(std::begin(record), std::end(record), 'x');
    stream.Read(record, 4);  // only 2 bytes left
    EXPECT_EQ(stream.status, stReadError);
    EXPECT_EQ(std::string(record, 4), std::string(4, '\0'));

    // In error, nothing happens: no write, no move, reads give zeros.
    stream.Seek(0);
    stream.Write("ZZ", 2);
    EXPECT_EQ(stream.GetPos(), -1);
    EXPECT_EQ(stream.status, stReadError);
    EXPECT_EQ(ReadHostFile("T.DAT"), "ABCDEF");

    stream.Reset();
    stream.Seek(2);
    stream.Read(record, 4);
    EXPECT_EQ(stream.status, stOk);
    EXPECT_EQ(std::string(record, 4), "CDEF");
}

TEST_F(StreamTest, SeekWriteTruncate) {
    TDosStream stream("C:\\T.DAT", stCreate);
    stream.Write("0123456789", 10);
    stream.Seek(4);
    stream.Write("ab", 2);
    EXPECT_EQ(stream.GetPos(), 6);
    stream.Truncate();
    EXPECT_EQ(stream.GetSize(), 6);
    stream.Seek(-1);
    EXPECT_EQ(stream.status, stError);
    EXPECT_EQ(ReadHostFile("T.DAT"), "0123ab");
}

TEST_F(StreamTest, ReinitAndDone) {
    PutHostFile("A.DAT", "A");
    TDosStream stream;
    EXPECT_EQ(stream.status, stInitError);
    stream.Init("C:\\A.DAT", stOpen);
    EXPECT_EQ(stream.status, stOk);
    stream.Init("C:\\MISSING.DAT", stOpen);
    EXPECT_EQ(stream.status, stInitError);
    EXPECT_EQ(stream.errorInfo, 2);  // file not found
    stream.Init("C:\\A.DAT", stOpenRead);
    EXPECT_EQ(stream.GetSize(), 1);
    stream.Done();
    EXPECT_EQ(stream.status, stInitError);
}

// Writes four records, each in one Write, retrying a failed record after Reset the way a
// careful caller does; returns the calls the whole job took.
int WriteRecordsWithRetry(TStream& stream, const std::vector<std::string>& records) {
    int failures = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto position = static_cast<std::int32_t>(i * records[i].size());
        do {
            stream.Reset();
            stream.Seek(position);
            stream.Write(records[i].data(), records[i].size());
        } while (stream.status != stOk && ++failures < 10);
    }
    return failures;
}

TEST_F(StreamTest, FailingEachCallInTurnLosesNothingAndWritesNothingTwice) {
    const std::vector<std::string> records = {"AAAA", "BBBB", "CCCC", "DDDD"};
    const std::string whole = "AAAABBBBCCCCDDDD";
    for (int failing = 1; failing <= 5; ++failing) {
        SCOPED_TRACE(failing);
        TFaultyDosStream stream("C:\\F.DAT", stCreate, FaultPlan{failing, false});
        const int failures = WriteRecordsWithRetry(stream, records);
        EXPECT_EQ(failures, failing <= 4 ? 1 : 0);
        EXPECT_EQ(ReadHostFile("F.DAT"), whole);

        // Reading back with the same plan: the failed read reports, gives zeros, and a
        // retry reads the same record whole.
        TFaultyDosStream reader("C:\\F.DAT", stOpenRead, FaultPlan{failing, false});
        std::string read;
        for (std::int32_t position = 0; position < 16; position += 4) {
            char record[4];
            reader.Seek(position);
            reader.Read(record, 4);
            if (reader.status != stOk) {
                EXPECT_EQ(reader.status, stReadError);
                EXPECT_EQ(reader.errorInfo, 0x1E);
                EXPECT_EQ(std::string(record, 4), std::string(4, '\0'));
                reader.Reset();
                reader.Seek(position);
                reader.Read(record, 4);
            }
            read.append(record, 4);
        }
        EXPECT_EQ(read, whole);
    }
}

// A disk that fills up mid-record: the stream takes the half record back, whether it was
// appended or written over an old one, and stays in error until Reset.
TEST_F(StreamTest, AFailedWriteLeavesTheFileAsItWas) {
    struct Case {
        const char* name;
        std::int32_t position;
    } cases[] = {{"append", 8}, {"in place", 4}, {"over the end", 6}, {"past the end", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutHostFile("F.DAT", "AAAABBBB");
        TFaultyDosStream stream("C:\\F.DAT", stOpen, FaultPlan{1, true});
        stream.Seek(c.position);
        stream.Write("CCCC", 4);
        EXPECT_EQ(stream.status, stWriteError);
        EXPECT_EQ(stream.errorInfo, 0x1D);
        stream.Write("DDDD", 4);  // ignored while in error: no record after a broken one
        EXPECT_EQ(stream.CallsMade(), 1);
        EXPECT_EQ(ReadHostFile("F.DAT"), "AAAABBBB");
        stream.Reset();
        EXPECT_EQ(stream.GetPos(), c.position);  // a retry writes in the same place
    }
}

// The same with a real file system that cuts the write short: a file size limit lets the
// kernel store two of the four bytes and then refuse, as a full disk does.
TEST_F(StreamTest, AWriteTheFileSystemCutsShortIsTakenBack) {
    PutHostFile("F.DAT", "AAAABBBB");
    TDosStream stream("C:\\F.DAT", stOpen);
    stream.Seek(8);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const rlimit small{10, before.rlim_max};
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    stream.Write("CCCC", 4);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(stream.status, stWriteError);
    EXPECT_EQ(ReadHostFile("F.DAT"), "AAAABBBB");
}

// The lock belongs to one open: a second open of the file, here in the same process as a
// second program would be, cannot take it until the first closes.
TEST_F(StreamTest, ALockedFileCannotBeLockedByAnotherOpenUntilItCloses) {
    PutHostFile("L.DAT", "ABCD");
    TDosStream first("C:\\L.DAT", stOpen);
    ASSERT_TRUE(first.Lock());
    TDosStream second("C:\\l.dat", stOpen);
    ASSERT_EQ(second.status, stOk);  // opening alone does not ask for the lock
    EXPECT_FALSE(second.Lock());
    EXPECT_EQ(second.status, stError);
    EXPECT_EQ(second.errorInfo, 0x20);
    EXPECT_TRUE(first.Lock());  // the holder may ask again

    EXPECT_TRUE(second.IsOn("C:\\L.DAT"));
    EXPECT_FALSE(second.IsOn("C:\\OTHER.DAT"));
    first.Done();
    second.Reset();
    EXPECT_TRUE(second.Lock());
    TDosStream moved = std::move(second);  // the lock goes with the file
    EXPECT_FALSE(TDosStream("C:\\L.DAT", stOpen).Lock());
}

}  // namespace
