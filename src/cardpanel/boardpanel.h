#pragma once
// Beside the screen while the USB board is the card: which board it is and whether it
// answers, so that a pulled cable shows at once.
#include <optional>
#include <string>

#include "platform/boardbus.h"
#include "platform/sidepanel.h"

namespace cardpanel {

class BoardPanel final : public platform::SidePanel {
public:
    explicit BoardPanel(const platform::BoardBus& board) : board_(board) {}

    int Width() const override;
    bool Changed() const override;
    void Draw(platform::FrameBuffer& frame) override;
    void MouseDown(int, int, std::uint8_t) override {}
    void MouseWheel(int, int, int) override {}

private:
    struct Shown {
        platform::BoardIdentity identity;
        bool answering = false;
        bool operator==(const Shown& other) const {
            return answering == other.answering && identity.device == other.identity.device &&
                   identity.firmware == other.identity.firmware && identity.direct == other.identity.direct;
        }
    };
    Shown Now() const { return {board_.Identity(), board_.Answering()}; }

    const platform::BoardBus& board_;
    std::optional<Shown> drawn_;
};

}  // namespace cardpanel
