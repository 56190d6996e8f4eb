// The board on a serial tty of this machine, and finding one among the USB serial lines.
#include <fcntl.h>
#include <glob.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/boardbus.h"
#include "protocol.h"

namespace platform {
namespace {

using std::chrono::milliseconds;

// A line that takes nothing for this long is as good as gone: the board's watchdog time.
constexpr milliseconds kWriteStall{BOARD_WATCHDOG_MS};

// Reads errno, so it must run before Close or any other call that may change it.
std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// A serial line, raw at the board's speed, held by this process alone.
class TtyLine final : public BoardLine {
public:
    explicit TtyLine(std::string device) : device_(std::move(device)) {}
    ~TtyLine() override { Close(); }

    // Returns an empty string on success, else the reason. The order matters: the device must
    // prove to be a terminal and be locked before its settings are touched, so a line in use
    // elsewhere keeps its speed. Failures after the open close the descriptor again.
    std::string Open() override {
        Close();
        fd_ = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) {
            std::string reason = SystemError("cannot open the board at " + device_);
            if (errno == EACCES) reason += " (add yourself to the dialout group, see docs/board.md)";
            return reason;
        }
        termios tio{};
        if (::tcgetattr(fd_, &tio) != 0) {
            // The text is built before Close, because closing may overwrite errno.
            const std::string reason = SystemError(device_ + " is not a serial line");
            Close();
            return reason;
        }
        // TIOCEXCL keeps other programs out but not root; the lock keeps out every dronvik.
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd_, TIOCEXCL) != 0) {
            const std::string reason = errno == EWOULDBLOCK || errno == EBUSY
                                           ? device_ + " is in use by another program"
                                           : SystemError("cannot take " + device_);
            Close();
            return reason;
        }
        ::cfmakeraw(&tio);
        // CLOCAL ignores the modem control lines and CREAD enables the receiver.
        tio.c_cflag |= CLOCAL | CREAD;
        // With both values zero the driver never waits for input; Read does its waiting in poll,
        // where the deadline applies.
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        ::cfsetispeed(&tio, B1000000);
        ::cfsetospeed(&tio, B1000000);
        if (::tcsetattr(fd_, TCSANOW, &tio) != 0) {
            const std::string reason = SystemError("cannot set " + device_ + " to 1,000,000 baud");
            Close();
            return reason;
        }
        ::tcflush(fd_, TCIOFLUSH);
        return {};
    }

    // May be called repeatedly, as Open and the destructor do; fd_ of -1 marks a closed line.
    // Closing the descriptor also releases the flock.
    void Close() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    // Sends everything or returns false, by which time part of the bytes may have gone out. The
    // stall limit applies to each wait for room and not to the whole write, so a slow line that
    // keeps accepting bytes is not cut off.
    bool Write(std::span<const std::uint8_t> bytes) override {
        while (!bytes.empty()) {
            const ssize_t done = ::write(fd_, bytes.data(), bytes.size());
            if (done > 0) {
                bytes = bytes.subspan(static_cast<std::size_t>(done));
            } else if (done < 0 && errno == EAGAIN) {
                pollfd wait{fd_, POLLOUT, 0};
                if (::poll(&wait, 1, static_cast<int>(kWriteStall.count())) <= 0) return false;
            } else if (done < 0 && errno != EINTR) {
                return false;
            }
        }
        return true;
    }

    // An empty vector means nothing arrived this time, also after an interrupting signal, possibly
    // before the deadline; nullopt means the line failed.
    std::optional<std::vector<std::uint8_t>> Read(Clock::time_point deadline) override {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        pollfd wait{fd_, POLLIN, 0};
        // A deadline already past becomes a wait of 0, which still picks up bytes that are
        // waiting. A negative value would make poll wait without limit.
        const int ready = ::poll(&wait, 1, static_cast<int>(std::max<long long>(left, 0)));
        if (ready < 0) return errno == EINTR ? std::optional(std::vector<std::uint8_t>{}) : std::nullopt;
        if (ready == 0) return std::vector<std::uint8_t>{};
        if (wait.revents & (POLLERR | POLLHUP | POLLNVAL)) return std::nullopt;
        // Takes at most 4096 bytes; more stays queued for the next call.
        std::vector<std::uint8_t> bytes(4096);
        const ssize_t got = ::read(fd_, bytes.data(), bytes.size());
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) return std::vector<std::uint8_t>{};
        if (got <= 0) return std::nullopt;  // a USB serial line unplugged reads as its end
        bytes.resize(static_cast<std::size_t>(got));
        return bytes;
    }

private:
    std::string device_;
    int fd_ = -1;
};

// Lists the ttyACM devices before the ttyUSB ones, and this is the order in which they are tried.
// A pattern without matches makes glob return nonzero and adds nothing.
std::vector<std::string> CandidateDevices() {
    std::vector<std::string> devices;
    for (const char* pattern : {"/dev/ttyACM*", "/dev/ttyUSB*"}) {
        glob_t found{};
        if (::glob(pattern, 0, nullptr, &found) == 0)
            for (std::size_t i = 0; i < found.gl_pathc; ++i) devices.emplace_back(found.gl_pathv[i]);
        ::globfree(&found);
    }
    return devices;
}

}  // namespace

// A named device is the only one tried; an empty name tries the candidates until one opens as a
// board.
std::unique_ptr<BoardBus> BoardBus::Open(const std::string& device, std::string& error) {
    const std::vector<std::string> devices = device.empty() ? CandidateDevices() : std::vector{device};
    // Set before the loop, so this text stands when there is no candidate to try.
    error = "no board found on /dev/ttyACM* or /dev/ttyUSB*";
    for (const auto& candidate : devices)
        if (auto board = Open(std::make_unique<TtyLine>(candidate), candidate, Heartbeat::Thread, error)) return board;
    return nullptr;
}

}  // namespace platform
