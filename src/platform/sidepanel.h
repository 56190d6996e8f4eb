#pragma once
// A panel beside the emulated screen: the simulated card's switches, knob and outputs.
// The host shows it and hands it the mouse events that fall on it; the program never sees
// them, so a click on the panel is never a key press.
#include <cstdint>

#include "platform/framebuffer.h"

namespace platform {

class SidePanel {
public:
    static constexpr int kHeight = 480;  // as tall as the graphics screen

    virtual ~SidePanel() = default;
    // Width in pixels at the emulated screen's scale.
    virtual int Width() const = 0;
    // Whether the panel would look different from its last Draw; the host draws it only then.
    virtual bool Changed() const { return true; }
    // Draws the panel as it is now into `frame` (Width() x kHeight).
    virtual void Draw(FrameBuffer& frame) = 0;
    // Mouse actions at panel pixels.
    virtual void MouseDown(int x, int y, std::uint8_t buttons) = 0;
    virtual void MouseWheel(int x, int y, int delta) = 0;
    // The mouse moved with `buttons` held after a press on the panel, and once more at each
    // release without that button. The point may lie beyond the panel's edges, so that a
    // drag can run past the end of a control.
    virtual void MouseMove(int /*x*/, int /*y*/, std::uint8_t /*buttons*/) {}
};

}  // namespace platform
