#include "scenarios/scenario.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace scenarios {
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Shows(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

std::string TypeAt(int steps, const std::string& text) {
    std::string script = "Home\n";
    for (int i = 0; i < steps; ++i) script += "Tab\n";
    return script + "\"" + text + "\"\n";
}

Scenario::Scenario() {
    std::string pattern = (fs::temp_directory_path() / "dronvik-scenario-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    drive_ = root_ / "C";
    out_ = root_ / "out";
    script_ = root_ / "script.txt";
    fs::create_directories(drive_);
    fs::create_directories(out_);
}

Scenario::~Scenario() {
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(root_, ec);
}

RunResult Scenario::Run(const std::string& script, const std::vector<std::string>& environment) {
    std::ofstream(script_) << script;
    return RunProgram("--headless --script '" + script_.string() + "'", environment);
}

RunResult Scenario::RunProgram(const std::string& arguments, const std::vector<std::string>& environment) {
    std::string command = "cd '" + out_.string() + "' && env DRONVIK_C='" + drive_.string() + "'";
    for (const auto& setting : environment) command += " '" + setting + "'";
    // A program that hangs fails its test (exit code 124) instead of stalling the suite.
    command += std::string(" timeout 300 '") + DRONVIK_BINARY + "' " + arguments + " 2>'" + (root_ / "stderr.txt").string() + "'";
    const int status = std::system(command.c_str());
    RunResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.errors = ReadFile(root_ / "stderr.txt");
    return result;
}

std::vector<std::string> Scenario::ScreenLines(const std::string& name) const {
    std::vector<std::string> lines;
    std::istringstream text(ReadFile(out_ / name));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

}  // namespace scenarios
