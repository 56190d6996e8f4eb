/*
 * Runs the simulator as a child process whose first output line names its pseudo-terminal, ends it
 * with SIGKILL, and polls a log file until a test's condition holds or time runs out.
 */
#include "boardsimprocess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "support/wait.h"

namespace boardtests {

BoardSimProcess::BoardSimProcess(const std::vector<std::string>& arguments) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        std::vector<std::string> words = {DRONVIK_BOARDSIM};
        words.insert(words.end(), arguments.begin(), arguments.end());
        words.push_back(DRONVIK_BOARD_ELF);
        // These pointers lead into the strings of `words`, so they are taken only once it has
        // stopped growing.
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execv(DRONVIK_BOARDSIM, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') pty_ += c;
    ::close(out[0]);
}

BoardSimProcess::~BoardSimProcess() { Kill(); }

void BoardSimProcess::Kill() {
    // This also stops the -1 of a failed pipe or fork: kill with pid -1 would signal every process
    // it may.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::vector<std::string> AwaitLines(const std::filesystem::path& file, bool (*done)(const std::vector<std::string>&),
                                    std::chrono::milliseconds limit) {
    std::vector<std::string> lines;
    support::WaitUntil(
        [&] {
            // Each try reads the file from its start, so a line half written at one try is whole
            // at a later one.
            lines.clear();
            std::ifstream in(file);
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            return done(lines);
        },
        limit);
    return lines;
}

}  // namespace boardtests
