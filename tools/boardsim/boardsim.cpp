// dronvik-boardsim: the USB board's firmware in simavr at real speed, its serial line on a
// pseudo-terminal, its pins logged and its buttons and A/D input played from a script
// (docs/board.md).
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include "pinmap.h"
}

#include "boardsim/inputscript.h"
#include "boardsim/simboard.h"

namespace {

const char kUsage[] =
    "usage: dronvik-boardsim [--variant card|direct] [--pins FILE] [--inputs FILE] FIRMWARE.elf\n";

struct Options {
    std::string firmware, pinsPath, inputsPath;
    int variant = VARIANT_DIRECT;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--pins" && hasValue) {
            options.pinsPath = argv[++i];
        } else if (arg == "--inputs" && hasValue) {
            options.inputsPath = argv[++i];
        } else if (arg == "--variant" && hasValue) {
            const std::string name = argv[++i];
            options.variant = -1;
            for (int v = 0; v < VARIANT_COUNT; ++v)
                if (name == board_pin_maps[v].name) options.variant = v;
            if (options.variant < 0) return false;
        } else if (options.firmware.empty() && !arg.starts_with("-")) {
            options.firmware = arg;
        } else {
            return false;
        }
    }
    return !options.firmware.empty();
}

std::uint64_t WallMicros() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// The master side of a new pseudo-terminal, raw; its slave's path in `path`. The slave is
// held open here too, so that a host closing it never leaves the master hung up.
int OpenPty(std::string& path) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return -1;
    path = ::ptsname(master);
    termios raw{};
    ::tcgetattr(master, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(master, TCSANOW, &raw);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    if (::open(path.c_str(), O_RDWR | O_NOCTTY) < 0) return -1;
    return master;
}

// Keeps the simulated time on the wall clock's, in steps of 0.1 ms, and moves the bytes
// between the UART and the pseudo-terminal at every step.
[[noreturn]] void RunAtRealSpeed(boardsim::SimBoard& board, int pty, const std::vector<boardsim::InputChange>& changes) {
    const std::uint64_t start = WallMicros();
    std::size_t next = 0;
    std::string toHost;
    for (std::uint64_t step = 100;; step += 100) {
        if (!board.RunUntil(step)) {
            std::fprintf(stderr, "dronvik-boardsim: the firmware stopped\n");
            std::exit(1);
        }
        for (; next < changes.size() && changes[next].micros <= step; ++next) {
            if (changes[next].inputs) board.SetInputs(*changes[next].inputs);
            if (changes[next].volts) board.SetVolts(*changes[next].volts);
        }
        toHost += board.TakeSent();
        if (!toHost.empty()) {
            const ssize_t written = ::write(pty, toHost.data(), toHost.size());
            if (written > 0) toHost.erase(0, static_cast<std::size_t>(written));
            // Nobody reading for long: the board's bytes go nowhere, as on a cable pulled.
            if (toHost.size() > 65536) toHost.clear();
        }
        // Ahead of the wall clock, it sleeps until the host sends or the clock catches up.
        const std::uint64_t wall = WallMicros() - start;
        const std::uint64_t ahead = step > wall && !board.SendQueued() ? step - wall : 0;
        const timespec wait_for{0, static_cast<long>(std::min<std::uint64_t>(ahead, 999'999) * 1000)};
        pollfd wait{pty, POLLIN, 0};
        if (::ppoll(&wait, 1, &wait_for, nullptr) > 0 && (wait.revents & POLLIN)) {
            char buffer[4096];
            const ssize_t got = ::read(pty, buffer, sizeof buffer);
            if (got > 0) board.Send(std::string_view(buffer, static_cast<std::size_t>(got)));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::vector<boardsim::InputChange> changes;
    if (!options.inputsPath.empty()) {
        std::ifstream file(options.inputsPath, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        std::string error;
        auto parsed = boardsim::ParseInputScript(text.str(), error);
        if (!file || !parsed) {
            std::fprintf(stderr, "dronvik-boardsim: %s:%s\n", options.inputsPath.c_str(), file ? error.c_str() : " cannot read");
            return 2;
        }
        changes = std::move(*parsed);
    }
    std::FILE* pinLog = nullptr;
    if (!options.pinsPath.empty() && !(pinLog = std::fopen(options.pinsPath.c_str(), "w"))) {
        std::fprintf(stderr, "dronvik-boardsim: cannot write %s\n", options.pinsPath.c_str());
        return 1;
    }
    std::string error;
    auto board = boardsim::SimBoard::Load(options.firmware, options.variant, pinLog, error);
    if (!board) {
        std::fprintf(stderr, "dronvik-boardsim: %s\n", error.c_str());
        return 1;
    }
    std::string path;
    const int pty = OpenPty(path);
    if (pty < 0) {
        std::fprintf(stderr, "dronvik-boardsim: no pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
    RunAtRealSpeed(*board, pty, changes);
}
