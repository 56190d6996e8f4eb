#pragma once
// A view onto a larger area of `limit` columns by rows, scrolled by `delta`; its scroll
// bars follow the delta and move it.
#include "textui/scrollbar.h"
#include "textui/views.h"

namespace textui {

class TScroller : public TView {
public:
    TScroller(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar);

    void ChangeBounds(const TRect& bounds) override;
    TPalette GetPalette() const override;
    void HandleEvent(TEvent& event) override;
    void SetState(std::uint16_t aState, bool enable) override;
    // Takes the delta from the scroll bars and redraws when it changed.
    virtual void ScrollDraw();
    void ScrollTo(int x, int y);
    void SetLimit(int x, int y);

    TPoint delta, limit;
    TScrollBar* hScrollBar = nullptr;
    TScrollBar* vScrollBar = nullptr;

protected:
    // While drawing is locked, changes only mark a redraw as due.
    void LockDraw() { ++drawLock_; }
    void UnlockDraw();

private:
    void ShowScrollBar(TScrollBar* bar);
    int drawLock_ = 0;
    bool drawDue_ = false;
};

}  // namespace textui
