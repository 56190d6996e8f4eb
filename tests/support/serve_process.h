#pragma once
// `dronvik serve` as a child process on a free loopback port, for the tests and the
// benchmark: started, its address read from its output, stopped by a signal.
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

class ServeProcess {
public:
    // Runs `binary serve --data DATA --page PAGE --bind 127.0.0.1 --port 0 EXTRA...` with
    // `password` on its standard input; returns once it says where it listens.
    ServeProcess(const std::string& binary, const std::string& data, const std::string& page,
                 const std::vector<std::string>& extra = {}, const std::string& password = "geslo za test");
    ~ServeProcess();
    ServeProcess(const ServeProcess&) = delete;
    ServeProcess& operator=(const ServeProcess&) = delete;

    bool Started() const { return port_ > 0; }
    int Port() const { return port_; }
    pid_t Pid() const { return pid_; }
    // What it wrote until it listened (its errors too); Started when it said its port.
    const std::string& Output() const { return output_; }
    // Sends `signal` and waits: the exit code, or 128 + the signal that ended it.
    int Stop(int signal);

private:
    pid_t pid_ = -1;
    std::FILE* from_ = nullptr;  // read to the address, then left for the server to write into
    int port_ = 0;
    std::string output_;
};

// A page folder with small stand-ins for the built page's files.
void WriteStandInPage(const std::string& folder);

}  // namespace testing_support
