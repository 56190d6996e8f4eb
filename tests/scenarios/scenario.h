#pragma once
// Runs the dronvik binary headless on a script, on a drive C: of its own.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tables/tablekinds.h"

namespace scenarios {

struct RunResult {
    int exitCode = -1;
    std::string errors;  // what the program wrote to stderr
};

// The program running beside the test; killed if it is still running when this goes.
class RunningProgram {
public:
    RunningProgram(pid_t pid, std::filesystem::path errors) : pid_(pid), errors_(std::move(errors)) {}
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    void Signal(int signal) const;
    // Its end, or nullopt (and it is killed) when it has not ended within `limit`.
    std::optional<RunResult> Wait(std::chrono::milliseconds limit);

private:
    pid_t pid_;
    std::filesystem::path errors_;
};

class Scenario : public ::testing::Test {
protected:
    Scenario();
    ~Scenario() override;

    // Plays `script`; `screen NAME` items may name files relative to Out().
    RunResult Run(const std::string& script, const std::vector<std::string>& environment = {});
    // The program with these arguments (shell words) and settings, on the scenario's drive.
    RunResult RunProgram(const std::string& arguments, const std::vector<std::string>& environment = {});
    // Starts `script` with --realtime and goes on at once; with `fileSizeLimit` the program
    // can write no file past that many bytes (as on a full disk).
    std::unique_ptr<RunningProgram> Start(const std::string& script,
                                          std::optional<std::uintmax_t> fileSizeLimit = std::nullopt);
    // Whether the file in Out() appeared within `limit`.
    bool AwaitOut(const std::string& name, std::chrono::milliseconds limit) const;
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
// Row `index` (from 0) of a table file of `kind`.
template <class Row>
Row RowOf(const std::string& file, tables::TableKind kind, int index) {
    const auto& info = tables::KindInfo(kind);
    Row row{};
    const std::size_t at = info.HeaderLength + std::size_t(index) * info.RecordSize;
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), info.RecordSize, row.bytes.begin());
    return row;
}
// Script lines that type `text` into the field `steps` fields right of a row's first.
std::string TypeAt(int steps, const std::string& text);

}  // namespace scenarios
