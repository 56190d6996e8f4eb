/*
 * Starts the server as a child with pipes on its standard streams, types the password into it and
 * reads its output until it says that it is up. The constructor blocks for all of this, and
 * whether a port was found decides Started. Stop ends and reaps the child and closes the pipe;
 * after that it returns -1. The destructor kills a child that still runs, so none outlives its
 * test.
 */
#include "support/serve_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace testing_support {

ServeProcess::ServeProcess(const std::string& binary, const std::string& data, const std::string& page,
                           const std::vector<std::string>& extra, const std::string& password) {
    int input[2], output[2];
    // Close-on-exec keeps the pipes' original ends out of the server, while the copies made by
    // dup2 stay open. So closing the parent's writing end gives the server an end of input.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return;
    std::vector<std::string> words = {binary, "serve", "--data", data, "--page", page, "--bind", "127.0.0.1", "--port", "0"};
    words.insert(words.end(), extra.begin(), extra.end());
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(output[1], STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    // A password that does not arrive is said in the server's output.
    const std::string typed = password + "\n";
    [[maybe_unused]] const ssize_t written = ::write(input[1], typed.data(), typed.size());
    ::close(input[1]);
    // Its output up to its last line at start; the rest goes unread into the pipe.
    from_ = ::fdopen(output[0], "r");
    char text[4096];
    // If the child ends early, its end of the pipe closes and fgets returns null, so a failed
    // start leaves the loop with port_ still 0 and the error text in output_.
    while (from_ && std::fgets(text, sizeof text, from_)) {
        output_ += text;
        const std::string line = text;
        if (const std::size_t at = line.find("://127.0.0.1:"); line.starts_with("students: ") && at != std::string::npos)
            port_ = std::atoi(line.c_str() + at + 13);
        if (std::string(text).starts_with("Ctrl-C ends the server.")) break;
    }
}

ServeProcess::~ServeProcess() {
    if (pid_ > 0) Stop(SIGKILL);
    if (from_) std::fclose(from_);
}

int ServeProcess::Stop(int signal) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal);
    int status = 0;
    // A wait interrupted by a signal is taken up again; otherwise status would be read before the
    // child had ended.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // Forgotten once reaped, since the system may give the number to another process, which the
    // destructor would then kill.
    pid_ = -1;
    if (from_) std::fclose(from_);
    from_ = nullptr;
    // A server killed by SIGKILL gives 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void WriteStandInPage(const std::string& folder) {
    std::filesystem::create_directories(folder);
    for (const char* name : {"index.html", "dronvik.js", "dronvik.wasm", "dronvik.data", "handin.js"})
        std::ofstream(folder + "/" + name) << "stand-in " << name << '\n';
}

}  // namespace testing_support
