#pragma once
// The simulated card as a student sees it beside the screen: eight input switches, the A/D
// input with its source, what the outputs, relays, lamps, motor coils and D/A do as the
// card's ports show them, and while a table runs the rows around the one it is at, what
// holds it there and the buttons that pause it and step it row by row. Mouse actions
// change only the card's outside world, and never what a run does, only when.
#include <cstdint>
#include <optional>

#include "cardpanel/view.h"
#include "cardsim/simulatedcard.h"
#include "platform/sidepanel.h"

namespace cardpanel {

class CardPanel final : public platform::SidePanel {
public:
    explicit CardPanel(cardsim::SimulatedCard& card) : card_(card) {}

    int Width() const override;
    bool Changed() const override;
    void Draw(platform::FrameBuffer& frame) override;
    // Left button: a switch toggles, the slider sets the volts by hand, the selector picks
    // the next source, - and + step the time; while a table runs Pavza pauses it (and
    // Nadaljuj resumes it), Korak runs it on to its next row.
    void MouseDown(int x, int y, std::uint8_t buttons) override;
    // Over the slider 0.05 V per notch; over the time row one step per notch.
    void MouseWheel(int x, int y, int delta) override;
    // A left-button drag that began on the slider sets the volts under the mouse, held at
    // 0 or 12 V beyond the track's ends.
    void MouseMove(int x, int y, std::uint8_t buttons) override;

private:
    cardsim::SimulatedCard& card_;
    bool draggingSlider_ = false;
    std::optional<PanelView> drawn_;
};

}  // namespace cardpanel
