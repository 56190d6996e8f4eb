#include "app/boardsetup.h"

#include "display/widgets.h"
#include "platform/cp852.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "runstatus/runstatus.h"

namespace app {
namespace {

constexpr std::string_view kBoardSilent = "PLOŠČA NE ODGOVARJA"_cp;

#ifndef __EMSCRIPTEN__
class BoardCardSetup final : public ExternalCardSetup {
public:
    BoardCardSetup(std::unique_ptr<platform::BoardBus> board, bool traced)
        : ExternalCardSetup(std::make_unique<PacedBoard>(std::move(board)), traced),
          board_(static_cast<PacedBoard&>(Ports()).Board()) {}

    void Watch(platform::Host& host) override {
        host.SetWatcher([this, &host] { stop_.Look(host, board_.Answering()); });
    }

    const platform::BoardBus* Board() const override { return &board_; }

private:
    const platform::BoardBus& board_;
    SilentBoardStop stop_;
};
#endif

}  // namespace

std::uint8_t PacedBoard::In(std::uint16_t port) {
    platform::Host& host = platform::TheHost();
    const std::uint64_t start = host.NowMicros();
    const std::uint8_t value = board_->In(port);
    host.CountTowardsNextDelay(host.NowMicros() - start);
    return value;
}

void PacedBoard::Out(std::uint16_t port, std::uint8_t value) {
    platform::Host& host = platform::TheHost();
    const std::uint64_t start = host.NowMicros();
    board_->Out(port, value);
    host.CountTowardsNextDelay(host.NowMicros() - start);
}

void SilentBoardStop::Look(platform::Host& host, bool answering) {
    const bool running = runner::CurrentRunStatus().running;
    if (running && !wasRunning_) reported_ = false;
    wasRunning_ = running;
    if (answering || !running || reported_) return;
    reported_ = true;
    runner::SetStatusStopHint(kBoardSilent);
    display::ShowHint(kBoardSilent);
    host.TypeKey(platform::kbEsc);
}

#ifndef __EMSCRIPTEN__
std::unique_ptr<CardSetup> OpenBoardCard(const std::string& device, bool traced, std::string* error) {
    auto board = platform::BoardBus::Open(device, *error);
    if (!board) return nullptr;
    return std::make_unique<BoardCardSetup>(std::move(board), traced);
}
#endif

}  // namespace app
