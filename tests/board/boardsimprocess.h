#pragma once
// dronvik-boardsim running beside a test: its pseudo-terminal, its pin log, and its end.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace boardtests {

class BoardSimProcess {
public:
    // Starts it with `arguments` before the firmware and waits for its first line.
    explicit BoardSimProcess(const std::vector<std::string>& arguments = {});
    ~BoardSimProcess();
    BoardSimProcess(const BoardSimProcess&) = delete;
    BoardSimProcess& operator=(const BoardSimProcess&) = delete;

    const std::string& Pty() const { return pty_; }
    void Kill();

private:
    pid_t pid_ = -1;
    std::string pty_;
};

// The file's lines once `done` holds for them, or what it had at `limit`.
std::vector<std::string> AwaitLines(const std::filesystem::path& file, bool (*done)(const std::vector<std::string>&),
                                    std::chrono::milliseconds limit);

}  // namespace boardtests
