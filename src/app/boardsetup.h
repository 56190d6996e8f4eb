#pragma once
// The USB board as the program's card (DRONVIK_CARD=board or board:DEVICE, or the page's
// Web Serial port).
#include <memory>
#include <string>

#include "app/cardsetup.h"
#include "platform/boardbus.h"

namespace platform {
class Host;
}

namespace app {

// The board at `device`, or the first found when it is empty; nullptr with a one-line
// reason in `error` when there is none, it is not a board, or it speaks another protocol.
std::unique_ptr<CardSetup> OpenBoardCard(const std::string& device, bool traced, std::string* error);

// The board's round trips count towards the driver's settling pauses after its accesses,
// so that a run keeps the simulated card's pace.
class PacedBoard final : public platform::PortBus {
public:
    explicit PacedBoard(std::unique_ptr<platform::BoardBus> board) : board_(std::move(board)) {}
    std::uint8_t In(std::uint16_t port) override;
    void Out(std::uint16_t port, std::uint8_t value) override;
    platform::BoardBus& Board() const { return *board_; }

private:
    std::unique_ptr<platform::BoardBus> board_;
};

// Within a tick of the board falling silent in a run, the hint line says so and the run
// stops as for a key: its end row is tried, and the board's watchdog sees to the rest.
class SilentBoardStop {
public:
    // To be called on every service of the host.
    void Look(platform::Host& host, bool answering);

private:
    bool wasRunning_ = false, reported_ = false;
};

}  // namespace app
