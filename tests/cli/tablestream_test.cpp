/*
 * Takes a file stream and a memory stream over the same 200,000 bytes through one list of seeks
 * and reads, comparing data, status, error info and position after each step. Writing and opening
 * a missing file must end in error states.
 */
#include "cli/tablestream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

namespace cli {
namespace {

namespace fs = std::filesystem;

// The file stream reads as the memory stream does, across the edges of its window.
TEST(TableFileStream, ReadsAsTheMemoryStreamDoes) {
    std::mt19937 random(11);
    std::string bytes(200'000, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    const fs::path path = fs::temp_directory_path() / ("dronvik-stream-" + std::to_string(getpid()));
    // The temporary ofstream closes at the end of this statement, so the bytes are written out
    // before the file is opened for reading.
    std::ofstream(path, std::ios::binary) << bytes;

    TableFileStream file(path.string());
    textui::TMemoryStream memory(bytes);
    ASSERT_EQ(file.status, textui::stOk);
    EXPECT_EQ(file.GetSize(), memory.GetSize());
    struct Step {
        std::int32_t seek;  // -1: read on
        std::size_t read;
    };
    // The read at 199,990 ends exactly at the end, so the next byte lies past it; at 199,995 only
    // 5 of 70 bytes remain.
    const Step steps[] = {{0, 70}, {-1, 70}, {65'500, 70}, {-1, 70000}, {131'000, 1100}, {10, 5},
                          {199'990, 10}, {-1, 1}, {0, 70}, {199'995, 70}, {0, 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.seek << " " << step.read);
        if (step.seek >= 0) {
            file.Reset();
            memory.Reset();
            file.Seek(step.seek);
            memory.Seek(step.seek);
        }
        // The fills differ, so a buffer left unwritten by both streams still fails the comparison.
        std::string fromFile(step.read, 'x'), fromMemory(step.read, 'y');
        file.Read(fromFile.data(), step.read);
        memory.Read(fromMemory.data(), step.read);
        EXPECT_EQ(fromFile, fromMemory);
        EXPECT_EQ(file.status, memory.status);
        EXPECT_EQ(file.errorInfo, memory.errorInfo);
        EXPECT_EQ(file.GetPos(), memory.GetPos());
    }
    file.Reset();
    file.Write("x", 1);
    EXPECT_EQ(file.status, textui::stWriteError);
    fs::remove(path);
    EXPECT_EQ(TableFileStream(path.string()).status, textui::stInitError);
}

}  // namespace
}  // namespace cli
