/*
 * Routes the program's port reads and writes to a simulated card or a USB board, changing between
 * them only at a control-port write outside a run. The host's watcher calls Look, which keeps the
 * newest board alive and opens offered lines; Out lets TakeNextCard choose the card. The two share
 * board_ and onBoard_, which may differ while a new board waits for its turn.
 */
#include "app/pagecard.h"

#include "app/boardsetup.h"
#include "card/card.h"
#include "cardsim/recordingbus.h"
#include "cardsim/simulatedcard.h"
#include "platform/host.h"
#include "runstatus/runstatus.h"

namespace app {
namespace {

class PageCardSetup final : public CardSetup, private platform::PortBus {
public:
    // The recorder wraps this object, not the simulated card, so one trace spans a change of card.
    PageCardSetup(bool traced, PageBoardPort port) : simulated_(cardsim::Tracing::Off), port_(std::move(port)) {
        if (traced) recording_ = std::make_unique<cardsim::RecordingBus>(static_cast<platform::PortBus&>(*this));
    }

    platform::PortBus& Bus() override { return recording_ ? static_cast<platform::PortBus&>(*recording_) : *this; }
    cardsim::SimulatedCard* Simulation() override { return &simulated_; }
    const std::vector<cardsim::PortAccess>* Trace() const override {
        return recording_ ? &recording_->Trace() : nullptr;
    }

    void Watch(platform::Host& host) override {
        host_ = &host;
        port_.show(PageCardState::Simulated, {}, {});
        host.SetWatcher([this] { Look(); });
    }

private:
    // The card changes where a process screen starts: at InitCard's first write, before
    // the run, never within one.
    std::uint8_t In(std::uint16_t port) override { return Current().In(port); }
    void Out(std::uint16_t port, std::uint8_t value) override {
        // The change comes before the write, so the new card receives this control word too.
        if (port == card::kPortControl1 && !runner::CurrentRunStatus().running) TakeNextCard();
        Current().Out(port, value);
    }

    platform::PortBus& Current() { return onBoard_ ? *onBoard_ : static_cast<platform::PortBus&>(simulated_); }

    void TakeNextCard() {
        // Null stands for the simulated card, also when the newest board has stopped answering. A
        // non-null board means host_ is set: boards arrive only through Look, which Watch
        // installs.
        PacedBoard* next = board_ && board_->Board().Answering() ? board_.get() : nullptr;
        if (next == onBoard_) return;
        onBoard_ = next;
        // The panel shows the card in use: the simulated card's, or the board's.
        if (!simulatedPanel_) simulatedPanel_ = host_->GetSidePanel();
        std::unique_ptr<platform::SidePanel> panel = onBoard_ ? port_.panelOf(onBoard_->Board()) : nullptr;
        // The host gets the new panel before the old one is destroyed, and the old panel goes
        // before the retired board it was made from.
        host_->SetSidePanel(panel ? panel.get() : simulatedPanel_);
        boardPanel_ = std::move(panel);
        retired_.reset();
        Show();
    }

    void Look() {
        if (board_) {
            board_->Board().KeepAlive();
            // Silence counts only while this board is the card; one still waiting is passed as
            // answering.
            stop_.Look(*host_, onBoard_ != board_.get() || board_->Board().Answering());
            if (!board_->Board().Answering() && !lost_) {
                lost_ = true;
                port_.show(PageCardState::BoardLost, board_->Board().Identity(), board_->Board().Fault());
            }
        }
        // Asking a new board who it is takes a while: not in a run.
        if (runner::CurrentRunStatus().running) return;
        auto line = port_.takeOffered();
        if (!line) return;
        std::string error;
        auto board = platform::BoardBus::Open(std::move(line), "Web Serial", platform::BoardBus::Heartbeat::Caller, error);
        if (!board) return port_.show(PageCardState::NotABoard, {}, error);
        // The board in use must outlive its replacement, as onBoard_ points to it. If an older
        // board is already retired, board_ was never the card and the next line drops it.
        if (onBoard_ == board_.get()) retired_ = std::move(board_);
        board_ = std::make_unique<PacedBoard>(std::move(board));
        lost_ = false;
        Show();
    }

    void Show() {
        // Both pointers are null before a board comes, hence the first test.
        if (onBoard_ && onBoard_ == board_.get()) return port_.show(PageCardState::Board, board_->Board().Identity(), {});
        if (board_ && !lost_) return port_.show(PageCardState::BoardNext, board_->Board().Identity(), {});
        port_.show(lost_ ? PageCardState::BoardLost : PageCardState::Simulated, {}, {});
    }

    cardsim::SimulatedCard simulated_;
    PageBoardPort port_;
    std::unique_ptr<cardsim::RecordingBus> recording_;
    platform::Host* host_ = nullptr;
    std::unique_ptr<PacedBoard> board_;    // the newest board connected
    std::unique_ptr<PacedBoard> retired_;  // an older one, still the card until the next run
    PacedBoard* onBoard_ = nullptr;        // the card, when it is a board
    platform::SidePanel* simulatedPanel_ = nullptr;
    std::unique_ptr<platform::SidePanel> boardPanel_;
    SilentBoardStop stop_;
    bool lost_ = false;
};

}  // namespace

std::unique_ptr<CardSetup> OpenPageCard(bool traced, PageBoardPort port) {
    return std::make_unique<PageCardSetup>(traced, std::move(port));
}

}  // namespace app
