/*
 * Gives each test a temporary directory of its own, holding a drive, an output folder, the script
 * and the captured stderr, and plays scripts against the program there. A script is first written
 * to disk, then played either to its end through a shell or in a forked child that the test can
 * signal and wait for. Both ways yield an exit code and the stderr text; whatever the script saved
 * is read back from the output folder. Script and stderr paths are shared, so a later start
 * overwrites the earlier ones.
 */
#include "scenarios/scenario.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/wait.h"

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

// Home first makes the count independent of where the cursor was: TypeAt(2, "1") gives Home, Tab,
// Tab, "1", each on its own line.
std::string TypeAt(int steps, const std::string& text) {
    std::string script = "Home\n";
    for (int i = 0; i < steps; ++i) script += "Tab\n";
    return script + "\"" + text + "\"\n";
}

Scenario::Scenario() {
    std::string pattern = (fs::temp_directory_path() / "dronvik-scenario-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string.
    root_ = ::mkdtemp(pattern.data());
    drive_ = root_ / "C";
    out_ = root_ / "out";
    script_ = root_ / "script.txt";
    fs::create_directories(drive_);
    fs::create_directories(out_);
}

Scenario::~Scenario() {
    std::error_code ec;
    // A failed test leaves its directory behind for inspection; the error_code overload keeps a
    // failed removal from throwing out of the destructor.
    if (!HasFailure()) fs::remove_all(root_, ec);
}

RunResult Scenario::Run(const std::string& script, const std::vector<std::string>& environment) {
    std::ofstream(script_) << script;
    return RunProgram("--headless --script '" + script_.string() + "'", environment);
}

RunResult Scenario::RunProgram(const std::string& arguments, const std::vector<std::string>& environment) {
    std::string command = "cd '" + out_.string() + "' && env DRONVIK_C='" + drive_.string() + "'";
    for (const auto& setting : environment) command += " '" + setting + "'";
    // A program that hangs fails its test (exit code 124) instead of stalling the suite; one
    // that does not end on the signal either is killed, never left running.
    command += std::string(" timeout -k 10 300 '") + DRONVIK_BINARY + "' " + arguments + " 2>'" + (root_ / "stderr.txt").string() + "'";
    const int status = std::system(command.c_str());
    RunResult result;
    // -1 stands for an end without an exit status, such as the shell being killed by a signal.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.errors = ReadFile(root_ / "stderr.txt");
    return result;
}

RunningProgram::~RunningProgram() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

// Valid only until Wait returns a result: pid_ is 0 from then on, which kill takes as the caller's
// own process group.
void RunningProgram::Signal(int signal) const { ::kill(pid_, signal); }

std::optional<RunResult> RunningProgram::Wait(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The child is reaped and its number may be reused, so the destructor must no longer kill it.
    pid_ = 0;
    RunResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.errors = ReadFile(errors_);
    return result;
}

std::unique_ptr<RunningProgram> Scenario::Start(const std::string& script, std::optional<std::uintmax_t> fileSizeLimit) {
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the fork.
    std::ofstream(script_) << script;
    const fs::path errors = root_ / "stderr.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int errorFile = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errorFile < 0 || ::dup2(errorFile, STDERR_FILENO) < 0 || ::chdir(out_.c_str()) != 0) ::_exit(127);
        ::setenv("DRONVIK_C", drive_.c_str(), 1);
        if (fileSizeLimit) {
            // A write past the limit then fails as on a full disk, instead of killing the program.
            std::signal(SIGXFSZ, SIG_IGN);
            // Limit and ignored signal both survive the exec, so they hold for the program itself.
            const rlimit limit{*fileSizeLimit, *fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execl(DRONVIK_BINARY, DRONVIK_BINARY, "--headless", "--script", script_.c_str(), "--realtime", nullptr);
        ::_exit(127);
    }
    return std::make_unique<RunningProgram>(pid, errors);
}

bool Scenario::AwaitOut(const std::string& name, std::chrono::milliseconds limit) const {
    return support::WaitUntil([&] { return fs::exists(out_ / name); }, limit);
}

std::vector<std::string> Scenario::ScreenLines(const std::string& name) const {
    std::vector<std::string> lines;
    std::istringstream text(ReadFile(out_ / name));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

}  // namespace scenarios
