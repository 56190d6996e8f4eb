#include "app/boardsetup.h"

#include "display/widgets.h"
#include "platform/boardbus.h"
#include "platform/cp852.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "runstatus/runstatus.h"

namespace app {
namespace {

constexpr std::string_view kBoardSilent = "PLOŠČA NE ODGOVARJA"_cp;

// The board's round trips count towards the driver's settling pauses after its accesses,
// so that a run keeps the simulated card's pace.
class PacedBoard final : public platform::PortBus {
public:
    explicit PacedBoard(std::unique_ptr<platform::BoardBus> board) : board_(std::move(board)) {}

    std::uint8_t In(std::uint16_t port) override {
        platform::Host& host = platform::TheHost();
        const std::uint64_t start = host.NowMicros();
        const std::uint8_t value = board_->In(port);
        host.CountTowardsNextDelay(host.NowMicros() - start);
        return value;
    }
    void Out(std::uint16_t port, std::uint8_t value) override {
        platform::Host& host = platform::TheHost();
        const std::uint64_t start = host.NowMicros();
        board_->Out(port, value);
        host.CountTowardsNextDelay(host.NowMicros() - start);
    }
    const platform::BoardBus& Board() const { return *board_; }

private:
    std::unique_ptr<platform::BoardBus> board_;
};

class BoardCardSetup final : public ExternalCardSetup {
public:
    BoardCardSetup(std::unique_ptr<platform::BoardBus> board, bool traced)
        : ExternalCardSetup(std::make_unique<PacedBoard>(std::move(board)), traced),
          board_(static_cast<PacedBoard&>(Ports()).Board()) {}

    // Within a tick of the board falling silent in a run, the hint line says so and the run
    // stops as for a key: its end row is tried, and the board's watchdog sees to the rest.
    void Watch(platform::Host& host) override {
        host.SetWatcher([this, &host] {
            const bool running = runner::CurrentRunStatus().running;
            if (running && !wasRunning_) reported_ = false;
            wasRunning_ = running;
            if (board_.Answering() || !running || reported_) return;
            reported_ = true;
            runner::SetStatusStopHint(kBoardSilent);
            display::ShowHint(kBoardSilent);
            host.TypeKey(platform::kbEsc);
        });
    }

    const platform::BoardBus* Board() const override { return &board_; }

private:
    const platform::BoardBus& board_;
    bool wasRunning_ = false, reported_ = false;
};

}  // namespace

std::unique_ptr<CardSetup> OpenBoardCard(const std::string& device, bool traced, std::string* error) {
    auto board = platform::BoardBus::Open(device, *error);
    if (!board) return nullptr;
    return std::make_unique<BoardCardSetup>(std::move(board), traced);
}

}  // namespace app
