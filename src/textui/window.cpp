/*
 * Builds a framed group of views and turns commands, keys and broadcasts into moving, zooming,
 * closing and selecting. An event goes to the group's own handling first, and what remains is
 * matched against the window's flags. Selection passes through SetState, which also switches the
 * window's commands on or off so that they follow the selected window. Resizing and zooming both
 * take their limits from SizeLimits.
 */
#include "textui/window.h"

namespace textui {
namespace {

constexpr TPalette cpBlueWindow = "\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F";
constexpr TPalette cpCyanWindow = "\x10\x11\x12\x13\x14\x15\x16\x17";
constexpr TPalette cpGrayWindow = "\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F";

}  // namespace

TWindow::TWindow(const TRect& bounds, std::string_view aTitle, int aNumber)
    : TGroup(bounds), zoomRect(GetBounds()), number(aNumber), title(aTitle) {
    state |= sfShadow;
    options |= ofSelectable | ofTopSelect;
    growMode = gfGrowAll | gfGrowRel;
    // The group takes ownership of the frame and this pointer only refers to it, so Close clears
    // it before the window goes.
    frame = Insert(std::make_unique<TFrame>(GetExtent()));
}

TPalette TWindow::GetPalette() const {
    switch (palette) {
    case wpCyanWindow: return cpCyanWindow;
    case wpGrayWindow: return cpGrayWindow;
    default: return cpBlueWindow;
    }
}

std::string_view TWindow::GetTitle(int) const { return title; }

void TWindow::Close() {
    if (!Valid(cmClose)) return;
    frame = nullptr;
    if (owner) owner->Destroy(this);
}

void TWindow::HandleEvent(TEvent& event) {
    TGroup::HandleEvent(event);
    if (event.what == evCommand) {
        // A null pointer addresses whichever window gets the command; otherwise it must point to
        // this one.
        const bool forMe = event.message.infoPtr == nullptr || event.message.infoPtr == this;
        switch (event.message.command) {
        case cmResize:
            if ((flags & (wfMove | wfGrow)) && owner) {
                TPoint min, max;
                SizeLimits(min, max);
                DragView(event, static_cast<std::uint8_t>(dragMode | (flags & (wfMove | wfGrow))),
                         owner->GetExtent(), min, max);
                ClearEvent(event);
            }
            break;
        case cmClose:
            if ((flags & wfClose) && forMe) {
                // Cleared before Close, because Close may destroy this window and no member may be
                // used after that.
                ClearEvent(event);
                if (!(state & sfModal)) {
                    Close();
                } else {
                    // A modal window closes by ending its run as cancelled.
                    TEvent cancel;
                    cancel.what = evCommand;
                    cancel.message.command = cmCancel;
                    PutEvent(cancel);
                }
            }
            break;
        case cmZoom:
            if ((flags & wfZoom) && forMe) {
                Zoom();
                ClearEvent(event);
            }
            break;
        default: break;
        }
    } else if (event.what == evKeyDown) {
        if (event.keyDown.keyCode == platform::kbTab) {
            FocusNext(false);
            ClearEvent(event);
        } else if (event.keyDown.keyCode == platform::kbShiftTab) {
            FocusNext(true);
            ClearEvent(event);
        }
    } else if (event.what == evBroadcast && event.message.command == cmSelectWindowNum &&
               event.message.infoInt == number && number != wnNoNumber && (options & ofSelectable)) {
        Select();
        ClearEvent(event);
    }
}

void TWindow::SetState(std::uint16_t aState, bool enable) {
    TGroup::SetState(aState, enable);
    if (!(aState & sfSelected)) return;
    // The nested call carries no sfSelected, so it ends at the check above instead of recursing
    // further.
    SetState(sfActive, enable);
    TCommandSet windowCommands;
    windowCommands.EnableCmd(cmNext);
    windowCommands.EnableCmd(cmPrev);
    if (flags & (wfGrow | wfMove)) windowCommands.EnableCmd(cmResize);
    if (flags & wfClose) windowCommands.EnableCmd(cmClose);
    if (flags & wfZoom) windowCommands.EnableCmd(cmZoom);
    if (enable) EnableCommands(windowCommands);
    else DisableCommands(windowCommands);
}

void TWindow::SizeLimits(TPoint& min, TPoint& max) {
    TView::SizeLimits(min, max);
    min = minWinSize;
}

void TWindow::Zoom() {
    TPoint min, max;
    SizeLimits(min, max);
    // The bounds are saved only when the window is not at its limit, so zooming back cannot
    // overwrite them with the full size. With a limit of 80 by 23, a 20 by 10 window grows to 80
    // by 23, and the next call puts it back at 20 by 10.
    if (size != max) {
        zoomRect = GetBounds();
        TRect r(0, 0, max.x, max.y);
        Locate(r);
    } else {
        TRect r = zoomRect;
        Locate(r);
    }
}

TScrollBar* TWindow::StandardScrollBar(std::uint16_t aOptions) {
    const TRect r = GetExtent();
    // In a 20 by 10 window the vertical bar is (19, 1, 20, 9) and the horizontal one (2, 9, 18,
    // 10), so the corners stay with the frame.
    const TRect bar = (aOptions & sbVertical) ? TRect(r.b.x - 1, r.a.y + 1, r.b.x, r.b.y - 1)
                                              : TRect(r.a.x + 2, r.b.y - 1, r.b.x - 2, r.b.y);
    TScrollBar* scrollBar = Insert(std::make_unique<TScrollBar>(bar));
    if (aOptions & sbHandleKeyboard) scrollBar->options |= ofPostProcess;
    return scrollBar;
}

}  // namespace textui
