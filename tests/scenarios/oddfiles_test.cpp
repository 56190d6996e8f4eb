// Odd files where the program's own files belong: links that dangle or loop, a FIFO, a
// folder. The program starts, help is not found, and F8 ends in the graphics error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "scenarios/scenario.h"

namespace scenarios {
namespace {
namespace fs = std::filesystem;

class OddFiles : public Scenario {};

TEST_F(OddFiles, NeitherStopTheStartNorHangAndReadAsMissing) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"a dangling link", [](const fs::path& file) { fs::create_symlink("/nonexistent/" + file.filename().string(), file); }},
        {"a looping link", [](const fs::path& file) { fs::create_symlink(file.filename(), file); }},
        {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }},
        {"a folder", [](const fs::path& file) { fs::create_directory(file); }},
    };
    for (const auto& [what, make] : cases) {
        fs::remove_all(DriveC());
        fs::create_directories(DriveC() / "DRONVIK");
        for (const char* name : {"RIDIZIV.HLP", "EGAVGA.BGI"}) make(DriveC() / "DRONVIK" / name);
        auto result = Run("Enter\nF9\nscreen help.txt\nF1\n\"A\"\nEnter\nAlt-F3\nF8\n");
        EXPECT_EQ(result.exitCode, 1) << what << ": " << result.errors;
        const auto help = ScreenLines("help.txt");
        EXPECT_TRUE(Shows(help, "F9 Pomoč")) << what;
        EXPECT_FALSE(Shows(help, " Pomoč okno ")) << what;
        EXPECT_NE(result.errors.find("Poglej  path  do  *.BGI"), std::string::npos) << what << ": " << result.errors;
    }
}

// A driver file in C:\DRONVIK that is no driver (cut short, written over) is put back at
// start like a missing one; one in a folder of the user's own (INICPATH) stays as it is,
// and so does any other file the user changed.
TEST_F(OddFiles, ADamagedDriverInItsDefaultPlaceIsPutBackAtStart) {
    struct Case {
        const char* what;
        const char* folder;  // on drive C:
        std::vector<std::string> environment;
        int exitCode;
    } cases[] = {
        {"default place", "DRONVIK", {}, 0},
        {"the user's INICPATH", "BGI", {"INICPATH=C:\\BGI"}, 1},
    };
    const std::string damaged = "MZ\x01\x02 not a driver";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(DriveC());
        fs::create_directories(DriveC() / "DRONVIK");
        fs::create_directories(DriveC() / c.folder);
        for (const char* name : {"EGAVGA.BGI", "RIDIZIV.HLP"}) {
            std::ofstream(DriveC() / c.folder / name, std::ios::binary) << damaged;
            std::ofstream(DriveC() / "DRONVIK" / name, std::ios::binary) << damaged;
        }
        // The default place is mended; the run uses the user's folder where one is set.
        auto result = Run("Enter\nF1\n\"A\"\nEnter\nAlt-F3\nF8\nwait 100\nshot run.png\nSpace\nwait 100\n", c.environment);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.errors;
        EXPECT_NE(ReadFile(DriveC() / "DRONVIK" / "EGAVGA.BGI"), damaged);
        EXPECT_EQ(ReadFile(DriveC() / c.folder / "EGAVGA.BGI") == damaged, c.exitCode != 0);
        EXPECT_EQ(ReadFile(DriveC() / "DRONVIK" / "RIDIZIV.HLP"), damaged) << "not a driver: the user's own";
    }
}

}  // namespace
}  // namespace scenarios
