#pragma once
// A card panel over a simulated card on a headless host, and its picture read back.
#include <string>

#include "cardpanel/cardpanel.h"
#include "cardpanel/layout.h"
#include "support/headless_fixture.h"

namespace cardpanel {

class PanelTest : public testing_support::HeadlessTest {
protected:
    // The driver's mode words, so that the output latches drive their pins.
    void SetModes() {
        card.Out(0x243, 0x80);
        card.Out(0x253, 0x99);
    }
    void Click(Point at) { panel.MouseDown(at.x, at.y, platform::kMouseLeft); }
    void Wheel(Point at, int notches) { panel.MouseWheel(at.x, at.y, notches); }

    const platform::FrameBuffer& Drawn();
    std::uint8_t PixelAt(Point at) { return Drawn().At(at.x, at.y); }
    // The text of `length` 8x8 cells from (x, y) of the last drawing, read back through the
    // font ('?' for a cell no glyph matches) against each cell's background, and the colour
    // of the cell's first pixel off that background.
    std::string TextAt(int x, int y, int length) const;
    std::uint8_t TextColourAt(int x, int y) const;

    cardsim::SimulatedCard card;
    CardPanel panel{card};
    platform::FrameBuffer frame;
};

}  // namespace cardpanel
