#pragma once
// The frame of a window: single line when passive, double when active, the title, the
// window number and the close, zoom and resize icons; mouse on the frame closes, zooms,
// moves and resizes its window.
#include "textui/views.h"

namespace textui {

class TFrame : public TView {
public:
    explicit TFrame(const TRect& bounds);

    void Draw() override;
    TPalette GetPalette() const override;
    void HandleEvent(TEvent& event) override;
    void SetState(std::uint16_t aState, bool enable) override;
};

}  // namespace textui
