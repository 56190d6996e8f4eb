#pragma once
// The card's port bus over the USB board's serial line (docs/board.md): writes are sent
// without waiting and their replies checked as they come, a read waits for its reply. A
// heartbeat keeps the board's watchdog quiet while the program has nothing to say, and
// finds a board that stopped answering between accesses; once one has, every access does
// nothing (reads give 0xFF) until the board answers again, as it does once plugged back in.
#include <memory>
#include <string>

#include "platform/ports.h"

namespace platform {

struct BoardIdentity {
    std::string device;
    int protocol = 0, firmware = 0;
    bool direct = false;  // the direct pin map, else the card's
};

class BoardBus : public PortBus {
public:
    // Opens `device`, or when it is empty the first of /dev/ttyACM* and /dev/ttyUSB* that
    // answers as a board. Returns nullptr with a one-line reason in `error`.
    static std::unique_ptr<BoardBus> Open(const std::string& device, std::string& error);

    // Whether the board answers; from any thread.
    virtual bool Answering() const = 0;
    // What went wrong when it stopped answering.
    virtual std::string Fault() const = 0;
    virtual BoardIdentity Identity() const = 0;
};

}  // namespace platform
