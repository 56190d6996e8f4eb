/*
 * Keeps the offset delta of a view onto a larger area in step with up to two scroll bars. ScrollTo
 * and SetLimit set the bars; a changed value comes back as a broadcast through HandleEvent to
 * ScrollDraw, which copies it to delta. The draw lock brackets changes to both axes, so that they
 * cost one redraw.
 */
#include "textui/scroller.h"

#include <algorithm>

namespace textui {
namespace {

constexpr TPalette cpScroller = "\x06\x07";

}  // namespace

TScroller::TScroller(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar)
    : TView(bounds), hScrollBar(aHScrollBar), vScrollBar(aVScrollBar) {
    options |= ofSelectable;
    // TGroup::HandleIn tests this mask; without the bit the bars' broadcasts would not arrive.
    eventMask |= evBroadcast;
}

TPalette TScroller::GetPalette() const { return cpScroller; }

void TScroller::UnlockDraw() {
    // Locks nest: the redraw waits for the outermost unlock and happens just when something marked
    // it as due.
    if (--drawLock_ == 0 && drawDue_) {
        drawDue_ = false;
        DrawView();
    }
}

void TScroller::ChangeBounds(const TRect& bounds) {
    SetBounds(bounds);
    LockDraw();
    SetLimit(limit.x, limit.y);
    // Unlocked by hand, since UnlockDraw could draw once and the DrawView below would draw again.
    --drawLock_;
    drawDue_ = false;
    DrawView();
}

void TScroller::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    if (event.what == evBroadcast && event.message.command == cmScrollBarChanged &&
        (event.message.infoPtr == hScrollBar || event.message.infoPtr == vScrollBar))
        ScrollDraw();
}

void TScroller::ScrollDraw() {
    const TPoint d{hScrollBar ? hScrollBar->value : delta.x, vScrollBar ? vScrollBar->value : delta.y};
    if (d == delta) return;
    // The cursor is kept in view coordinates, so it moves against the delta to stay on the same
    // cell of the area: when delta.x goes from 0 to 5, column 10 becomes 5.
    SetCursor(cursor.x + delta.x - d.x, cursor.y + delta.y - d.y);
    delta = d;
    if (drawLock_ != 0) drawDue_ = true;
    else DrawView();
}

void TScroller::ScrollTo(int x, int y) {
    LockDraw();
    if (hScrollBar) hScrollBar->SetValue(x);
    if (vScrollBar) vScrollBar->SetValue(y);
    // An axis without a bar keeps its delta here, within the limit.
    if (!hScrollBar || !vScrollBar) {
        const TPoint d{hScrollBar ? hScrollBar->value : std::clamp(x, 0, std::max(0, limit.x - size.x)),
                       vScrollBar ? vScrollBar->value : std::clamp(y, 0, std::max(0, limit.y - size.y))};
        if (d != delta) {
            SetCursor(cursor.x + delta.x - d.x, cursor.y + delta.y - d.y);
            delta = d;
            drawDue_ = true;
        }
    }
    UnlockDraw();
}

void TScroller::SetLimit(int x, int y) {
    limit = {x, y};
    LockDraw();
    // The largest offset still fills the view, and a page keeps one column in sight: 100 columns
    // in a view of 40 give offsets 0 to 60 and a page step of 39.
    if (hScrollBar) hScrollBar->SetParams(hScrollBar->value, 0, x - size.x, size.x - 1, hScrollBar->arStep);
    if (vScrollBar) vScrollBar->SetParams(vScrollBar->value, 0, y - size.y, size.y - 1, vScrollBar->arStep);
    UnlockDraw();
}

void TScroller::ShowScrollBar(TScrollBar* bar) {
    if (!bar) return;
    if (GetState(sfActive | sfSelected)) bar->Show();
    else bar->Hide();
}

void TScroller::SetState(std::uint16_t aState, bool enable) {
    TView::SetState(aState, enable);
    // Tested after TView::SetState has changed the flags, which ShowScrollBar reads.
    if (aState & (sfActive | sfSelected)) {
        ShowScrollBar(hScrollBar);
        ShowScrollBar(vScrollBar);
    }
}

}  // namespace textui
