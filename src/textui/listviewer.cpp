/*
 * Shows a numbered list in one or more columns, filled downwards, and moves a focus through it by
 * key, mouse or scroll bar. Derived classes supply the text of an item, while this code keeps
 * range, focused and topItem in step with the vertical bar, whose value is the focused item. Input
 * is turned into an item number, limited to the range, focused and then redrawn. Choosing an item
 * sends a broadcast to the owner.
 */
#include "textui/listviewer.h"

#include <algorithm>

namespace textui {
namespace {

constexpr char columnDivider = '\xB3';  // │
// While the mouse is held outside the list, it scrolls every few auto-repeat events
// rather than at each.
constexpr int mouseAutosToSkip = 4;

}  // namespace

TListViewer::TListViewer(const TRect& bounds, int aNumCols, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar)
    : TView(bounds), hScrollBar(aHScrollBar), vScrollBar(aVScrollBar), numCols(std::max(aNumCols, 1)) {
    options |= ofFirstClick | ofSelectable;
    eventMask |= evBroadcast;
    if (vScrollBar) {
        // The bar's value is an item number, so its steps count items: with 5 rows, one column
        // pages by 4, while three columns page by 15 and the arrows move 5, a whole column.
        if (numCols == 1)
            vScrollBar->SetStep(size.y - 1, 1);
        else
            vScrollBar->SetStep(size.y * numCols, size.y);
    }
    if (hScrollBar) hScrollBar->SetStep(size.x / numCols, 1);
}

// active, inactive, focused, selected, divider
TPalette TListViewer::GetPalette() const { return "\x1A\x1A\x1B\x1C\x1D"; }

void TListViewer::ChangeBounds(const TRect& bounds) {
    TView::ChangeBounds(bounds);
    if (hScrollBar) hScrollBar->SetStep(size.x / numCols, hScrollBar->arStep);
    if (vScrollBar) vScrollBar->SetStep(size.y, vScrollBar->arStep);
}

std::string TListViewer::GetText(int) const { return {}; }

void TListViewer::Draw() {
    const bool active = GetState(sfSelected | sfActive);
    const std::uint8_t normalColor = MapColor(active ? 1 : 2);
    const std::uint8_t focusedColor = MapColor(3);
    const std::uint8_t selectedColor = MapColor(4);
    const std::uint8_t dividerColor = MapColor(5);
    const int indent = hScrollBar ? std::max(hScrollBar->value, 0) : 0;
    const int colWidth = ColumnWidth();
    for (int row = 0; row < size.y; ++row) {
        TDrawBuffer buffer;
        for (int column = 0; column < numCols; ++column) {
            // ItemAt reverses this sum, so the two must change together. With 5 rows and topItem
            // 10, row 2 of column 1 is item 5 + 2 + 10 = 17.
            const int item = column * size.y + row + topItem;
            const int curCol = column * colWidth;
            std::uint8_t color = normalColor;
            // An empty list has focused 0 as well; the range test keeps its first blank cell from
            // being drawn as focused.
            if (active && item == focused && range > 0) {
                color = focusedColor;
                SetCursor(curCol + 1, row);
            } else if (item < range && IsSelected(item)) {
                color = selectedColor;
            }
            buffer.MoveChar(curCol, ' ', color, colWidth);
            if (item < range) {
                // The text sits between a leading blank and the divider.
                const std::string text = GetText(item);
                if (static_cast<std::size_t>(indent) < text.size())
                    buffer.MoveStr(curCol + 1,
                                   std::string_view(text).substr(static_cast<std::size_t>(indent),
                                                                 static_cast<std::size_t>(colWidth - 2)),
                                   color);
            }
            // Drawn last, over the final column of the cell that the blanks above have filled.
            buffer.MoveChar(curCol + colWidth - 1, columnDivider, dividerColor, 1);
        }
        WriteLine(0, row, size.x, 1, buffer);
    }
}

void TListViewer::FocusItem(int item) {
    // Set before SetValue, because the bar's change broadcast comes back to HandleEvent, which
    // then finds value and focus equal and doesn't focus again. The item isn't checked here and
    // nothing is redrawn; both are left to the caller.
    focused = item;
    if (vScrollBar) vScrollBar->SetValue(item);
    // A view without rows would otherwise divide by zero below.
    const int rows = std::max(size.y, 1);
    const int page = rows * numCols;
    if (item < topItem) {
        topItem = numCols == 1 ? item : item - item % rows;
    } else if (item >= topItem + page) {
        // With several columns topItem moves by whole columns, and the item lands in the last one:
        // 5 rows, 2 columns and topItem 0 give 12 - 2 - 5 = 5 for item 12, so items 5 to 14 show.
        topItem = numCols == 1 ? item - rows + 1 : item - item % rows - rows * (numCols - 1);
    }
    topItem = std::max(topItem, 0);
}

void TListViewer::FocusItemNum(int item) {
    if (range == 0) return;
    FocusItem(std::clamp(item, 0, range - 1));
}

// The message carries the viewer, not the item, so a receiver reads `focused` from it.
void TListViewer::SelectItem(int) { Message(owner, evBroadcast, cmListItemSelected, this); }

void TListViewer::SetRange(int aRange) {
    range = std::max(aRange, 0);
    // The inner max keeps the upper bound from falling below 0 for an empty list, as clamp
    // requires. If the range shrinks to 4, a focus on 9 moves to 3.
    focused = std::clamp(focused, 0, std::max(range - 1, 0));
    topItem = std::clamp(topItem, 0, focused);
    if (vScrollBar)
        vScrollBar->SetParams(focused, 0, std::max(range - 1, 0), vScrollBar->pgStep, vScrollBar->arStep);
    DrawView();
}

void TListViewer::SetState(std::uint16_t aState, bool enable) {
    TView::SetState(aState, enable);
    if (aState & (sfSelected | sfActive)) {
        // The bars of a list belong to it and show only while its window is active.
        for (TScrollBar* bar : {hScrollBar, vScrollBar}) {
            if (!bar) continue;
            if (GetState(sfActive))
                bar->Show();
            else
                bar->Hide();
        }
        DrawView();
    }
}

// Meant for places inside the view. Below the last item the result can reach past the range;
// FocusItemNum then takes the last item.
int TListViewer::ItemAt(TPoint local) const { return local.y + size.y * (local.x / ColumnWidth()) + topItem; }

int TListViewer::ItemBeside(TPoint local) const {
    // Leaving sideways moves by a whole column. With one column, only places above or below the
    // view move the focus.
    if (numCols > 1 && local.x < 0) return focused - size.y;
    if (numCols > 1 && local.x >= size.x) return focused + size.y;
    if (local.y < 0) return focused - 1;
    if (local.y >= size.y) return focused + 1;
    return focused;
}

void TListViewer::TrackMouse(TEvent& event) {
    // Saved now, since MouseEvent puts later events into the same variable.
    const bool doubleClick = event.mouse.doubleClick;
    int autos = 0;
    do {
        const TPoint local = MakeLocal(event.mouse.where);
        int item = focused;
        if (MouseInView(event.mouse.where))
            item = ItemAt(local);
        else if (event.what == evMouseAuto && ++autos % mouseAutosToSkip == 0)
            item = ItemBeside(local);
        if (item != focused) {
            FocusItemNum(item);
            DrawView();
        }
    } while (MouseEvent(event, evMouseMove | evMouseAuto));
    if (doubleClick && focused < range) SelectItem(focused);
}

bool TListViewer::HandleKey(const KeyDownEvent& key) {
    // In an empty list the blank isn't used up: it falls through to the default case.
    if (key.CharCode() == ' ' && focused < range) {
        SelectItem(focused);
        return true;
    }
    const int page = size.y * numCols;
    int item = focused;
    switch (CtrlToArrow(key.keyCode)) {
        case platform::kbUp: item = focused - 1; break;
        case platform::kbDown: item = focused + 1; break;
        case platform::kbRight:
            // Left unhandled with one column, so that a horizontal scroll bar that handles keys
            // can use it.
            if (numCols == 1) return false;
            item = focused + size.y;
            break;
        case platform::kbLeft:
            if (numCols == 1) return false;
            item = focused - size.y;
            break;
        case platform::kbPgDn: item = focused + page; break;
        case platform::kbPgUp: item = focused - page; break;
        case platform::kbHome: item = topItem; break;
        // The last cell may be empty; FocusItemNum then stops at the last item.
        case platform::kbEnd: item = topItem + page - 1; break;
        case platform::kbCtrlPgDn: item = range - 1; break;
        case platform::kbCtrlPgUp: item = 0; break;
        default: return false;
    }
    FocusItemNum(item);
    DrawView();
    return true;
}

void TListViewer::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    if (event.what == evMouseDown) {
        TrackMouse(event);
        ClearEvent(event);
    } else if (event.what == evKeyDown) {
        if (HandleKey(event.keyDown)) ClearEvent(event);
    } else if (event.what == evBroadcast && (options & ofSelectable)) {
        const void* source = event.message.infoPtr;
        // `source` is tested for null because a list without bars holds null pointers, which would
        // match a broadcast that carries none.
        if (event.message.command == cmScrollBarClicked && source &&
            (source == hScrollBar || source == vScrollBar)) {
            Select();
        } else if (event.message.command == cmScrollBarChanged) {
            if (source && source == vScrollBar) {
                // Equal values mean the change came from FocusItem itself, so only the redraw
                // remains to be done.
                if (vScrollBar->value != focused) FocusItemNum(vScrollBar->value);
                DrawView();
            } else if (source && source == hScrollBar) {
                // Draw reads its indent from this bar, so a redraw is all that scrolling sideways
                // takes.
                DrawView();
            }
        }
    }
}

}  // namespace textui
