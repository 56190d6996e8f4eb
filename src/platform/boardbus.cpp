#include "platform/boardbus.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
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

class SerialBoard final : public BoardBus {
public:
    SerialBoard(std::unique_ptr<BoardLine> line, std::string name, Heartbeat heartbeat)
        : line_(std::move(line)), heartbeat_(heartbeat) {
        identity_.device = std::move(name);
    }

    ~SerialBoard() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (beating_.joinable()) beating_.join();
    }

    // Opens the line and asks the board who it is. The heartbeat does it again without the
    // lock, while nothing else touches the line.
    std::string Connect(BoardIdentity& found) {
        if (std::string problem = line_->Open(); !problem.empty()) return problem;
        pending_.clear();
        resendNow_ = false;
        parser_ = board::ReplyParser();
        const auto deadline = Clock::now() + kStartupWait;
        while (Clock::now() < deadline) {
            const auto seq = NextSeq();
            const auto frame = board::EncodeRequest(BOARD_OP_IDENTIFY, seq);
            if (!line_->Write(frame)) return identity_.device + " is gone";
            const auto retry = std::min(deadline, Clock::now() + kIdentifyRetry);
            while (Clock::now() < retry) {
                auto bytes = line_->Read(retry);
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
        if (heartbeat_ == Heartbeat::Thread) beating_ = std::thread([this] { Beat(); });
    }

    // The page has no thread to beat: the program looks in often, and only a heartbeat
    // that is due waits for its reply, so that a run keeps its pace.
    void KeepAlive() override {
        if (heartbeat_ == Heartbeat::Thread || !answering_) return;
        std::lock_guard lock(mutex_);
        if (Clock::now() - lastSent_ >= kHeartbeat) {
            Send(BOARD_OP_HEARTBEAT, 0, 0);
            AwaitReplies(0);
        } else if (!pending_.empty()) {
            TakeArrived(Clock::now());
        }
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
        if (!line_->Write(pending_.back().frame)) Fail("the board is gone");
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
        const auto bytes = line_->Read(deadline);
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
            if (!line_->Write(pending.frame)) return Fail("the board is gone");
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
        line_->Close();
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
    std::unique_ptr<BoardLine> line_;
    const Heartbeat heartbeat_;
    std::thread beating_;
    bool stopping_ = false;
    std::atomic<bool> answering_ = false;
    std::string fault_;
    BoardIdentity identity_;
    board::ReplyParser parser_;
    std::deque<Pending> pending_;
    std::uint8_t seq_ = 0;
    std::uint8_t readValues_[256] = {};
    bool resendNow_ = false;  // a reply came for a later request: the earlier ones were lost
    Clock::time_point lastSent_;
};

}  // namespace

std::unique_ptr<BoardBus> BoardBus::Open(std::unique_ptr<BoardLine> line, const std::string& name,
                                        Heartbeat heartbeat, std::string& error) {
    auto board = std::make_unique<SerialBoard>(std::move(line), name, heartbeat);
    BoardIdentity found;
    error = board->Connect(found);
    if (!error.empty()) return nullptr;
    board->StartHeartbeat(found);
    return board;
}

}  // namespace platform
