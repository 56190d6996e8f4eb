// Odd files where the program's own files belong: links that dangle or loop, a FIFO, a
// folder. The program starts, help is not found, and F8 ends in the graphics error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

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

}  // namespace
}  // namespace scenarios
