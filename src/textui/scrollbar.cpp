/*
 * Draws a scroll bar and turns mouse and key input into a value between minVal and maxVal. BarSize
 * and ThumbPos give the geometry to both drawing and hit testing, so a click is matched against
 * the parts as shown. The event handler changes the value through SetValue and so through
 * SetParams, which limits it, redraws and calls ScrollDraw to tell the owner. While the thumb is
 * dragged, just its picture moves; the value follows on release.
 */
#include "textui/scrollbar.h"

#include <algorithm>

namespace textui {
namespace {

// Indexed by the colour numbers DrawPos passes to GetColor: 1 for the page area, 2 for the arrows,
// 3 for the thumb.
constexpr TPalette cpScrollBar = "\x04\x05\x05";
constexpr std::array<char, 5> kVerticalChars = {'\x1E', '\x1F', '\xB1', '\xFE', '\xB2'};
constexpr std::array<char, 5> kHorizontalChars = {'\x11', '\x10', '\xB1', '\xFE', '\xB2'};

}  // namespace

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds) {
    if (Vertical()) {
        // Both side edges move by the same amount, so the bar keeps its one column and its
        // distance from the owner's right edge, while its bottom follows the owner's.
        growMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
        chars = kVerticalChars;
    } else {
        growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
        chars = kHorizontalChars;
    }
}

TPalette TScrollBar::GetPalette() const { return cpScrollBar; }

int TScrollBar::BarSize() const { return std::max(3, Vertical() ? size.y : size.x); }

int TScrollBar::ThumbPos() const {
    const int range = maxVal - minVal;
    if (range == 0) return 1;
    // Adding half the range rounds to the nearest cell. With range 100, value 50 and 10 cells: (50
    // * 7 + 50) / 100 + 1 = 5. Value 0 gives cell 1 and value 100 gives cell 8, so the thumb stays
    // between the arrows in cells 0 and 9.
    return static_cast<int>((static_cast<long>(value - minVal) * (BarSize() - 3) + (range >> 1)) / range + 1);
}

void TScrollBar::Draw() { DrawPos(ThumbPos()); }

void TScrollBar::DrawPos(int pos) {
    const int last = BarSize() - 1;
    TDrawBuffer b;
    const auto arrows = static_cast<std::uint8_t>(GetColor(2));
    b.MoveChar(0, chars[0], arrows, 1);
    // Without a range there is nothing to scroll, so the track is drawn in its own character and
    // without a thumb.
    if (maxVal == minVal) {
        b.MoveChar(1, chars[4], static_cast<std::uint8_t>(GetColor(1)), last - 1);
    } else {
        b.MoveChar(1, chars[2], static_cast<std::uint8_t>(GetColor(1)), last - 1);
        b.MoveChar(pos, chars[3], static_cast<std::uint8_t>(GetColor(3)), 1);
    }
    b.MoveChar(last, chars[1], arrows, 1);
    // A vertical bar takes the buffer as one column.
    WriteBuf(0, 0, size.x, size.y, std::span<const std::uint16_t>(b.Data(), TDrawBuffer::maxViewWidth));
}

int TScrollBar::PartAt(TPoint local) const {
    // -1 matches no part, so holding the button outside the bar stops the repeat in HandleEvent.
    if (!GetExtent().Contains(local)) return -1;
    const int mark = Vertical() ? local.y : local.x;
    const int thumb = ThumbPos();
    if (mark == thumb) return sbIndicator;
    int part;
    if (mark < 1) part = sbLeftArrow;
    else if (mark < thumb) part = sbPageLeft;
    else if (mark < BarSize() - 1) part = sbPageRight;
    else part = sbRightArrow;
    // The vertical parts are numbered 4 above the horizontal ones, in the same order.
    return Vertical() ? part + 4 : part;
}

int TScrollBar::ScrollStep(int part) {
    // Bit 1 of a part number selects the page step and bit 0 the direction. sbPageDown is 7, so it
    // gives +pgStep; sbUpArrow is 4, so it gives -arStep.
    const int step = (part & 2) ? pgStep : arStep;
    return (part & 1) ? step : -step;
}

void TScrollBar::ScrollDraw() { Message(owner, evBroadcast, cmScrollBarChanged, this); }

void TScrollBar::HandleEvent(TEvent& event) {
    using namespace platform;
    TView::HandleEvent(event);
    if (event.what == evMouseDown) {
        Message(owner, evBroadcast, cmScrollBarClicked, this);
        const int clickPart = PartAt(MakeLocal(event.mouse.where));
        if (clickPart != sbIndicator) {
            // Arrows and page areas repeat while the button is held over them.
            do {
                // The part is worked out anew each time because the thumb moves: paging stops once
                // the thumb reaches the mouse.
                if (PartAt(MakeLocal(event.mouse.where)) == clickPart) SetValue(value + ScrollStep(clickPart));
            } while (MouseEvent(event, evMouseAuto));
        } else {
            TRect extent = GetExtent();
            // The mouse may stray one cell off the bar before the thumb jumps back to the place of
            // the unchanged value.
            extent.Grow(1, 1);
            const int last = BarSize() - 1;
            int p = ThumbPos();
            bool tracking = false;
            do {
                const TPoint mouse = MakeLocal(event.mouse.where);
                tracking = extent.Contains(mouse);
                const int i = tracking ? std::clamp(Vertical() ? mouse.y : mouse.x, 1, std::max(1, last - 1)) : ThumbPos();
                if (i != p) {
                    DrawPos(i);
                    p = i;
                }
            } while (MouseEvent(event, evMouseMove));
            // A release outside the widened area leaves the value alone, and a bar of 3 cells has
            // a track of 0, which must not become the divisor.
            if (tracking && last > 2) {
                const int track = last - 2;
                // The inverse of ThumbPos, rounded. With 10 cells, range 100 and p = 5: (4 * 100 +
                // 3) / 7 = 57, and ThumbPos puts 57 back in cell 5.
                SetValue(static_cast<int>((static_cast<long>(p - 1) * (maxVal - minVal) + (track >> 1)) / track) + minVal);
            }
        }
        ClearEvent(event);
    } else if (event.what == evKeyDown && (state & sfVisible)) {
        int part = sbIndicator;
        int target = value;
        const KeyCode key = CtrlToArrow(event.keyDown.keyCode);
        if (!Vertical()) {
            switch (key) {
            case kbLeft: part = sbLeftArrow; break;
            case kbRight: part = sbRightArrow; break;
            case kbCtrlLeft: part = sbPageLeft; break;
            case kbCtrlRight: part = sbPageRight; break;
            case kbHome: target = minVal; break;
            case kbEnd: target = maxVal; break;
            // Returning before ClearEvent leaves other keys for the views that come after.
            default: return;
            }
        } else {
            switch (key) {
            case kbUp: part = sbUpArrow; break;
            case kbDown: part = sbDownArrow; break;
            case kbPgUp: part = sbPageUp; break;
            case kbPgDn: part = sbPageDown; break;
            case kbCtrlPgUp: target = minVal; break;
            case kbCtrlPgDn: target = maxVal; break;
            default: return;
            }
        }
        ClearEvent(event);
        if (part != sbIndicator) target = value + ScrollStep(part);
        SetValue(target);
    }
}

void TScrollBar::SetParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep) {
    // A maximum below the minimum collapses to it, so std::clamp gets ordered limits. A scroller
    // whose area is smaller than its view relies on this.
    aMax = std::max(aMax, aMin);
    aValue = std::clamp(aValue, aMin, aMax);
    const int oldValue = value;
    if (oldValue != aValue || minVal != aMin || maxVal != aMax) {
        value = aValue;
        minVal = aMin;
        maxVal = aMax;
        DrawView();
        // The new value and range are stored before the broadcast, so receivers that read the bar
        // see them. A change of range alone redraws but is not broadcast.
        if (oldValue != aValue) ScrollDraw();
    }
    pgStep = aPgStep;
    arStep = aArStep;
}

void TScrollBar::SetRange(int aMin, int aMax) { SetParams(value, aMin, aMax, pgStep, arStep); }
void TScrollBar::SetStep(int aPgStep, int aArStep) { SetParams(value, minVal, maxVal, aPgStep, aArStep); }
void TScrollBar::SetValue(int aValue) { SetParams(aValue, minVal, maxVal, pgStep, arStep); }

}  // namespace textui
