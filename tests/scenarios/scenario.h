#pragma once
// Runs the dronvik binary headless on a script, on a drive C: of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace scenarios {

struct RunResult {
    int exitCode = -1;
    std::string errors;  // what the program wrote to stderr
};

class Scenario : public ::testing::Test {
protected:
    Scenario();
    ~Scenario() override;

    // Plays `script`; `screen NAME` items may name files relative to Out().
    RunResult Run(const std::string& script, const std::vector<std::string>& environment = {});
    // The program with these arguments (shell words) and settings, on the scenario's drive.
    RunResult RunProgram(const std::string& arguments, const std::vector<std::string>& environment = {});
    const std::filesystem::path& ScriptFile() const { return script_; }
    const std::filesystem::path& DriveC() const { return drive_; }
    std::filesystem::path Out(const std::string& name) const { return out_ / name; }
    // A screen dump written by the script: its 25 lines.
    std::vector<std::string> ScreenLines(const std::string& name) const;

private:
    std::filesystem::path root_, drive_, out_, script_;
};

// The bytes of a file, empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// Whether any of the screen lines holds `text`.
bool Shows(const std::vector<std::string>& lines, const std::string& text);
// Script lines that type `text` into the field `steps` fields right of a row's first.
std::string TypeAt(int steps, const std::string& text);

}  // namespace scenarios
