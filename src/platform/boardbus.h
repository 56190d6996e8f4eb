#pragma once
// The card's port bus over the USB board's serial line (docs/board.md): writes are sent
// without waiting and their replies checked as they come, a read waits for its reply. A
// heartbeat keeps the board's watchdog quiet while the program has nothing to say, and
// finds a board that stopped answering between accesses; once one has, every access does
// nothing (reads give 0xFF) until the board answers again, as it does once plugged back in.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ports.h"

namespace platform {

struct BoardIdentity {
    std::string device;
    int protocol = 0, firmware = 0;
    bool direct = false;  // the direct pin map, else the card's
};

// The line a board is on: a tty natively (boardtty.cpp), a Web Serial port in the page.
class BoardLine {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~BoardLine() = default;
    // Opens the line; a one-line reason when it cannot be had.
    virtual std::string Open() = 0;
    virtual void Close() = 0;
    // False when the line is gone.
    virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
    // What arrives until `deadline` (at least what is there now); nullopt when the line is gone.
    virtual std::optional<std::vector<std::uint8_t>> Read(Clock::time_point deadline) = 0;
};

class BoardBus : public PortBus {
public:
    // Who sends the heartbeat: a thread of the bus, which also reconnects a board that went;
    // or the program, through KeepAlive, where there are no threads (the page).
    enum class Heartbeat : std::uint8_t { Thread, Caller };

    // Opens `device`, or when it is empty the first of /dev/ttyACM* and /dev/ttyUSB* that
    // answers as a board. Returns nullptr with a one-line reason in `error`.
    static std::unique_ptr<BoardBus> Open(const std::string& device, std::string& error);
    // The board on `line`, called `name` in messages; nullptr with a reason in `error` when
    // the line cannot be opened or no board of this protocol answers on it.
    static std::unique_ptr<BoardBus> Open(std::unique_ptr<BoardLine> line, const std::string& name,
                                          Heartbeat heartbeat, std::string& error);

    // With Heartbeat::Caller, to be called at least every 100 ms: sends the heartbeat when
    // it is due and checks the replies that came. Does nothing where a thread beats.
    virtual void KeepAlive() = 0;
    // Whether the board answers; from any thread.
    virtual bool Answering() const = 0;
    // What went wrong when it stopped answering.
    virtual std::string Fault() const = 0;
    virtual BoardIdentity Identity() const = 0;
};

}  // namespace platform
