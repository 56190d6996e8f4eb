#include "platform/boardbus.h"

#include <fcntl.h>
#include <glob.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/boardprotocol.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// An Arduino restarts when its port is opened and its boot loader waits a while first.
constexpr milliseconds kStartupWait{2500};
constexpr milliseconds kIdentifyRetry{100};
// A reply this late has been lost: what is unanswered goes again.
constexpr milliseconds kResendAfter{50};
// Well inside the board's watchdog, and the longest a failure goes unnoticed.
constexpr milliseconds kSilence{BOARD_WATCHDOG_MS};
constexpr milliseconds kHeartbeat{100};
constexpr milliseconds kReconnectEvery{1000};
// Writes in flight before a write waits for some replies: the board's receive ring holds 256 bytes.
constexpr std::size_t kMaxInFlight = 32;

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// A serial line, raw at the board's speed, held by this process alone.
class Line {
public:
    ~Line() { Close(); }

    std::string Open(const std::string& device) {
        Close();
        fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) {
            std::string reason = SystemError("cannot open the board at " + device);
            if (errno == EACCES) reason += " (add yourself to the dialout group, see docs/board.md)";
            return reason;
        }
        termios tio{};
        if (::tcgetattr(fd_, &tio) != 0) {
            const std::string reason = SystemError(device + " is not a serial line");
            Close();
            return reason;
        }
        // TIOCEXCL keeps other programs out but not root; the lock keeps out every dronvik.
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd_, TIOCEXCL) != 0) {
            const std::string reason = errno == EWOULDBLOCK || errno == EBUSY
                                           ? device + " is in use by another program"
                                           : SystemError("cannot take " + device);
            Close();
            return reason;
        }
        ::cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        ::cfsetispeed(&tio, B1000000);
        ::cfsetospeed(&tio, B1000000);
        if (::tcsetattr(fd_, TCSANOW, &tio) != 0) {
            const std::string reason = SystemError("cannot set " + device + " to 1,000,000 baud");
            Close();
            return reason;
        }
        ::tcflush(fd_, TCIOFLUSH);
        return {};
    }

    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    // False when the line is gone.
    bool Write(const std::uint8_t* bytes, std::size_t count) {
        while (count > 0) {
            const ssize_t done = ::write(fd_, bytes, count);
            if (done > 0) {
                bytes += done;
                count -= static_cast<std::size_t>(done);
            } else if (done < 0 && errno == EAGAIN) {
                pollfd wait{fd_, POLLOUT, 0};
                if (::poll(&wait, 1, static_cast<int>(kSilence.count())) <= 0) return false;
            } else if (done < 0 && errno != EINTR) {
                return false;
            }
        }
        return true;
    }

    // What arrives until `deadline` (at least what is there now); nullopt when the line is gone.
    std::optional<std::vector<std::uint8_t>> Read(Clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        pollfd wait{fd_, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(std::max<long long>(left, 0)));
        if (ready < 0) return errno == EINTR ? std::optional(std::vector<std::uint8_t>{}) : std::nullopt;
        if (ready == 0) return std::vector<std::uint8_t>{};
        if (wait.revents & (POLLERR | POLLHUP | POLLNVAL)) return std::nullopt;
        std::vector<std::uint8_t> bytes(4096);
        const ssize_t got = ::read(fd_, bytes.data(), bytes.size());
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) return std::vector<std::uint8_t>{};
        if (got <= 0) return std::nullopt;  // a USB serial line unplugged reads as its end
        bytes.resize(static_cast<std::size_t>(got));
        return bytes;
    }

private:
    int fd_ = -1;
};

class SerialBoard final : public BoardBus {
public:
    explicit SerialBoard(std::string device) { identity_.device = std::move(device); }

    ~SerialBoard() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (heartbeat_.joinable()) heartbeat_.join();
    }

    // Opens the line and asks the board who it is. The heartbeat does it again without the
    // lock, while nothing else touches the line.
    std::string Connect(BoardIdentity& found) {
        if (std::string problem = line_.Open(identity_.device); !problem.empty()) return problem;
        pending_.clear();
        resendNow_ = false;
        parser_ = board::ReplyParser();
        const auto deadline = Clock::now() + kStartupWait;
        while (Clock::now() < deadline) {
            const auto seq = NextSeq();
            const auto frame = board::EncodeRequest(BOARD_OP_IDENTIFY, seq);
            if (!line_.Write(frame.data(), frame.size())) return identity_.device + " is gone";
            const auto retry = std::min(deadline, Clock::now() + kIdentifyRetry);
            while (Clock::now() < retry) {
                auto bytes = line_.Read(retry);
                if (!bytes) return identity_.device + " is gone";
                for (const auto& reply : parser_.Feed(*bytes)) {
                    if (reply.op != BOARD_OP_IDENTIFY || reply.seq != seq) continue;
                    if (reply.value0 != BOARD_PROTOCOL_VERSION)
                        return "the board at " + identity_.device + " speaks protocol " + std::to_string(reply.value0) +
                               ", this program " + std::to_string(BOARD_PROTOCOL_VERSION) + ": flash its firmware anew";
                    found = identity_;
                    found.protocol = reply.value0;
                    found.firmware = reply.value1;
                    found.direct = (reply.status & BOARD_STATUS_DIRECT) != 0;
                    lastSent_ = Clock::now();
                    return {};
                }
            }
        }
        return "no board answers at " + identity_.device;
    }

    void StartHeartbeat(const BoardIdentity& found) {
        identity_ = found;
        answering_ = true;
        heartbeat_ = std::thread([this] { Beat(); });
    }

    std::uint8_t In(std::uint16_t port) override {
        const auto boardPort = board::BoardPort(port);
        if (!boardPort || !answering_) return 0xFF;
        std::lock_guard lock(mutex_);
        if (!answering_) return 0xFF;
        const std::uint8_t seq = Send(BOARD_OP_READ, *boardPort, 0);
        if (!AwaitReplies(0)) return 0xFF;
        return readValues_[seq];
    }

    void Out(std::uint16_t port, std::uint8_t value) override {
        const auto boardPort = board::BoardPort(port);
        if (!boardPort || !answering_) return;
        std::lock_guard lock(mutex_);
        if (!answering_) return;
        Send(BOARD_OP_WRITE, *boardPort, value);
        if (pending_.size() > kMaxInFlight) AwaitReplies(kMaxInFlight / 2);
        else TakeArrived(Clock::now());  // the replies so far, checked without waiting
    }

    bool Answering() const override { return answering_; }
    std::string Fault() const override {
        std::lock_guard lock(mutex_);
        return fault_;
    }
    BoardIdentity Identity() const override {
        std::lock_guard lock(mutex_);
        return identity_;
    }

private:
    struct Pending {
        board::Request frame;
    };

    std::uint8_t NextSeq() { return seq_++; }

    std::uint8_t Send(std::uint8_t op, std::uint8_t arg0, std::uint8_t arg1) {
        const std::uint8_t seq = NextSeq();
        pending_.push_back({board::EncodeRequest(op, seq, arg0, arg1)});
        lastSent_ = Clock::now();
        if (!line_.Write(pending_.back().frame.data(), pending_.back().frame.size())) Fail("the board is gone");
        return seq;
    }

    // Reads replies until at most `left` requests are unanswered; false when the board
    // failed meanwhile. When replies stop coming for a while, what is unanswered goes again,
    // in order; when they stop for longer, the board has failed.
    bool AwaitReplies(std::size_t left) {
        auto progress = Clock::now(), resent = progress;
        while (answering_ && pending_.size() > left) {
            const auto now = Clock::now();
            if (now - progress >= kSilence) {
                Fail("the board does not answer");
                break;
            }
            if (resendNow_ || now - std::max(progress, resent) >= kResendAfter) {
                Resend();
                resent = now;
            }
            const std::size_t before = pending_.size();
            if (!TakeArrived(std::min(progress + kSilence, std::max(progress, resent) + kResendAfter))) break;
            if (pending_.size() < before) progress = Clock::now();
        }
        return answering_;
    }

    // Takes the replies that arrive until `deadline`, or what is there now; false when the
    // line is gone.
    bool TakeArrived(Clock::time_point deadline) {
        const auto bytes = line_.Read(deadline);
        if (!bytes) {
            Fail("the board is gone");
            return false;
        }
        for (const auto& reply : parser_.Feed(*bytes)) Take(reply);
        return answering_;
    }

    void Resend() {
        resendNow_ = false;
        for (const auto& pending : pending_)
            if (!line_.Write(pending.frame.data(), pending.frame.size())) return Fail("the board is gone");
    }

    // A reply answers the request with its number; those before it were lost on the way
    // and go again. A reply to nothing unanswered is one sent twice.
    void Take(const board::Reply& reply) {
        std::size_t index = 0;
        while (index < pending_.size() && pending_[index].frame[2] != reply.seq) ++index;
        if (index == pending_.size()) return;
        const std::uint8_t op = pending_[index].frame[1];
        const bool refusedMode = reply.op == BOARD_OP_REFUSED && reply.value0 == op && reply.value1 == BOARD_REFUSED_MODE;
        if (reply.op != op && !refusedMode) return Fail("the board answered out of turn");
        if (reply.status & BOARD_STATUS_RESET) return Fail("the board restarted");
        if (reply.status & BOARD_STATUS_WATCHDOG) return Fail("the board switched everything off: it heard nothing for 0.5 s");
        if (op == BOARD_OP_READ) readValues_[reply.seq] = reply.value0;
        if (index > 0) {
            resendNow_ = true;
        } else {
            pending_.pop_front();
        }
    }

    void Fail(const std::string& why) {
        if (!answering_) return;
        answering_ = false;
        fault_ = why;
        pending_.clear();
        line_.Close();
    }

    void Beat() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            wake_.wait_for(lock, answering_ ? kHeartbeat : kReconnectEvery);
            if (stopping_) break;
            if (!answering_) {
                BoardIdentity found;
                lock.unlock();
                const bool back = Connect(found).empty();
                lock.lock();
                if (back) {
                    identity_ = found;
                    fault_.clear();
                    answering_ = true;
                }
                continue;
            }
            if (Clock::now() - lastSent_ < kHeartbeat && pending_.empty()) continue;
            if (Clock::now() - lastSent_ >= kHeartbeat) Send(BOARD_OP_HEARTBEAT, 0, 0);
            AwaitReplies(0);
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread heartbeat_;
    bool stopping_ = false;
    std::atomic<bool> answering_ = false;
    std::string fault_;
    BoardIdentity identity_;
    Line line_;
    board::ReplyParser parser_;
    std::deque<Pending> pending_;
    std::uint8_t seq_ = 0;
    std::uint8_t readValues_[256] = {};
    bool resendNow_ = false;  // a reply came for a later request: the earlier ones were lost
    Clock::time_point lastSent_;
};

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

std::unique_ptr<BoardBus> BoardBus::Open(const std::string& device, std::string& error) {
    const std::vector<std::string> devices = device.empty() ? CandidateDevices() : std::vector{device};
    error = "no board found on /dev/ttyACM* or /dev/ttyUSB*";
    for (const auto& candidate : devices) {
        auto board = std::make_unique<SerialBoard>(candidate);
        BoardIdentity found;
        error = board->Connect(found);
        if (!error.empty()) continue;
        board->StartHeartbeat(found);
        return board;
    }
    return nullptr;
}

}  // namespace platform
