/*
 * Draws a window's border and turns mouse presses on it into commands and drags. The owner, when
 * it is a TWindow, supplies the title, number, flags and size limits; without one the border is
 * plain and the mouse does nothing here. Draw builds a row at a time in one buffer and writes top,
 * sides and bottom from it. The icon columns it uses are repeated as numbers in HandleEvent, so
 * the two must change together.
 */
#include "textui/frame.h"

#include <algorithm>

#include "textui/window.h"

namespace textui {
namespace {

// Draw's color numbers run from 1 to 5, one for each byte here.
constexpr TPalette cpFrame = "\x01\x01\x02\x02\x03";

// Corner, horizontal, corner / vertical / corner, horizontal, corner.
struct FrameChars {
    char topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
};
constexpr FrameChars kSingle{'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xD9'};
constexpr FrameChars kDouble{'\xC9', '\xCD', '\xBB', '\xBA', '\xC8', '\xBC'};

// The tildes switch between the two attributes of a color pair and take no cell, so this icon
// covers three columns.
constexpr std::string_view kCloseIcon = "[~\xFE~]";
constexpr std::string_view kZoomIcon = "[~\x18~]";
constexpr std::string_view kUnZoomIcon = "[~\x12~]";
constexpr std::string_view kDragIcon = "~\xC4\xD9~";

}  // namespace

TFrame::TFrame(const TRect& bounds) : TView(bounds) {
    // The lower right corner follows the owner's, so the border still encloses a window that is
    // resized.
    growMode = gfGrowHiX | gfGrowHiY;
    eventMask |= evBroadcast;
}

TPalette TFrame::GetPalette() const { return cpFrame; }

void TFrame::Draw() {
    auto* window = dynamic_cast<TWindow*>(owner);
    const std::uint8_t windowFlags = window ? window->flags : 0;
    const bool active = state & sfActive;
    const bool dragging = state & sfDragging;
    std::uint16_t frameColors, titleColor;
    const FrameChars* chars = &kSingle;
    // Dragging is tested first: an active window being dragged gets single lines but keeps its
    // icons.
    if (dragging) {
        frameColors = 0x0505;
        titleColor = 0x0005;
    } else if (active) {
        // A pair: the low byte colors the lines, the high byte the highlighted part of the icons.
        frameColors = 0x0503;
        titleColor = 0x0004;
        chars = &kDouble;
    } else {
        frameColors = 0x0101;
        titleColor = 0x0002;
    }
    const std::uint16_t cFrame = GetColor(frameColors);
    const auto lineAttr = static_cast<std::uint8_t>(cFrame & 0xFF);
    const auto cTitle = static_cast<std::uint8_t>(GetColor(titleColor) & 0xFF);
    const int width = size.x;
    const bool showIcons = active;

    TDrawBuffer b;
    // Top line: corners, title, number and icons.
    b.MoveChar(0, chars->horizontal, lineAttr, width);
    b.PutChar(0, chars->topLeft);
    b.PutChar(width - 1, chars->topRight);
    if (window) {
        const bool numbered = window->number > 0 && window->number < 10;
        // With a zoom icon at width - 5 the number stands further left: for width 40 it is in
        // column 33 and the icon in 35 to 37.
        const int numberAt = width - ((windowFlags & wfZoom) ? 7 : 3);
        if (numbered) b.PutChar(numberAt, static_cast<char>('0' + window->number));
        int room = width - 10;
        if (windowFlags & (wfClose | wfZoom)) room -= 6;
        if (window->number != wnNoNumber) room -= 4;
        std::string_view title = window->GetTitle(room);
        if (!title.empty()) {
            title = title.substr(0, static_cast<std::size_t>(std::max(0, width - 10)));
            int at = (width - static_cast<int>(title.size())) / 2;
            // A title that would run into the number moves left and gives up its start: the
            // number says which window Alt-1..Alt-9 choose, and a file's name is at the end.
            if (numbered && at + static_cast<int>(title.size()) >= numberAt - 1) {
                // The close icon ends in column 4 and the blank before the title takes column 5.
                constexpr int kAfterCloseIcon = 6;
                // For width 40 with a zoom icon numberAt is 33, so 26 characters fit in columns 6
                // to 31, with a blank in 32.
                const auto fits = static_cast<std::size_t>(std::max(0, numberAt - 1 - kAfterCloseIcon));
                // Asked for again because the title above may already have lost its end, the part
                // to be kept here.
                const std::string_view whole = window->GetTitle(room);
                title = whole.size() > fits ? whole.substr(whole.size() - fits) : whole;
                at = numberAt - 1 - static_cast<int>(title.size());
            }
            const int length = static_cast<int>(title.size());
            b.PutChar(at - 1, ' ');
            b.MoveBuf(at, title, cTitle, length);
            b.PutChar(at + length, ' ');
        }
        // The icons go on last, so a long title never hides them.
        if (showIcons) {
            if (windowFlags & wfClose) b.MoveCStr(2, kCloseIcon, cFrame);
            if (windowFlags & wfZoom) {
                TPoint min, max;
                window->SizeLimits(min, max);
                b.MoveCStr(width - 5, window->size == max ? kUnZoomIcon : kZoomIcon, cFrame);
            }
        }
    }
    WriteLine(0, 0, width, 1, b);

    // Sides, with the window's interior cleared.
    b.MoveChar(0, ' ', lineAttr, width);
    b.PutChar(0, chars->vertical);
    b.PutChar(width - 1, chars->vertical);
    // The same buffer row serves for all the rows between top and bottom.
    WriteLine(0, 1, width, size.y - 2, b);

    // Bottom line with the resize corner.
    b.MoveChar(0, chars->horizontal, lineAttr, width);
    b.PutChar(0, chars->bottomLeft);
    b.PutChar(width - 1, chars->bottomRight);
    if (showIcons && (windowFlags & wfGrow)) b.MoveCStr(width - 2, kDragIcon, cFrame);
    WriteLine(0, size.y - 1, width, 1, b);
}

void TFrame::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    auto* window = dynamic_cast<TWindow*>(owner);
    if (event.what != evMouseDown || !window || !(state & sfActive)) return;
    const TPoint mouse = MakeLocal(event.mouse.where);
    // The press is rewritten as a command that names this window in infoPtr; it must be queued
    // before ClearEvent wipes it.
    auto command = [&](std::uint16_t cmd) {
        event.what = evCommand;
        event.message.command = cmd;
        event.message.infoPtr = window;
        PutEvent(event);
        ClearEvent(event);
    };
    auto drag = [&](std::uint8_t mode) {
        TRect limits = window->owner ? window->owner->GetExtent() : TRect(0, 0, 80, 25);
        TPoint min, max;
        window->SizeLimits(min, max);
        window->DragView(event, static_cast<std::uint8_t>(window->dragMode | mode), limits, min, max);
        ClearEvent(event);
    };
    const int width = size.x;
    if (mouse.y == 0) {
        if ((window->flags & wfClose) && mouse.x >= 2 && mouse.x <= 4) {
            // The close icon acts when the button is released over it.
            while (MouseEvent(event, evMouseMove)) {}
            const TPoint up = MakeLocal(event.mouse.where);
            if (up.y == 0 && up.x >= 2 && up.x <= 4) command(cmClose);
            else ClearEvent(event);
        } else if ((window->flags & wfZoom) &&
                   ((mouse.x >= width - 5 && mouse.x <= width - 3) || event.mouse.doubleClick)) {
            // Unlike the close icon this acts on the press; a double click elsewhere on the top
            // line does the same.
            command(cmZoom);
        } else if (window->flags & wfMove) {
            drag(dmDragMove);
        }
    } else if (mouse.x >= width - 2 && mouse.y >= size.y - 1 && (window->flags & wfGrow)) {
        // The two cells that kDragIcon covers: columns 38 and 39 of the last row for width 40.
        drag(dmDragGrow);
    }
}

void TFrame::SetState(std::uint16_t aState, bool enable) {
    TView::SetState(aState, enable);
    // These two flags choose the lines, colors and icons in Draw.
    if (aState & (sfActive | sfDragging)) DrawView();
}

}  // namespace textui
