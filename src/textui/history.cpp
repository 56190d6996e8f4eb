/*
 * Keeps lists of earlier entries for the whole program and lets the user pick one for an input
 * line. The button records the line's text when the line loses focus, on a record broadcast, and
 * just before it drops the list down. The list runs as a modal window whose viewer ends the run
 * with cmOK or cmCancel; on cmOK the button copies the focused entry back into the line. Input
 * lines that use the same history id share one list.
 */
#include "textui/history.h"

#include <algorithm>
#include <deque>
#include <map>

namespace textui {
namespace {

// A static inside a function is built at the first call, so the lists are ready however early a
// caller comes.
std::map<std::uint8_t, std::deque<std::string>>& Histories() {
    static std::map<std::uint8_t, std::deque<std::string>> lists;
    return lists;
}

// The code page has no half blocks, so full blocks in the sides colour frame the arrow.
constexpr std::string_view historyIcon = "\xDB~\x19~\xDB";

}  // namespace

void HistoryAdd(std::uint8_t id, std::string_view text) {
    if (text.empty()) return;
    auto& list = Histories()[id];
    // Erasing the equal entry first means that recording a known text pushes no other entry out of
    // a full list. At most one entry is then over capacity, so a single pop_back is enough.
    std::erase(list, text);
    list.emplace_front(text);
    if (list.size() > static_cast<std::size_t>(historyCapacity)) list.pop_back();
}

int HistoryCount(std::uint8_t id) {
    // find, unlike [], adds no empty list for an id that was merely asked about.
    const auto it = Histories().find(id);
    return it == Histories().end() ? 0 : static_cast<int>(it->second.size());
}

std::string_view HistoryStr(std::uint8_t id, int index) {
    if (index < 0 || index >= HistoryCount(id)) return {};
    // The view points into the stored string, so copy it before the list changes, as GetText does.
    return Histories()[id][static_cast<std::size_t>(index)];
}

void ClearHistory() { Histories().clear(); }

// THistoryViewer

THistoryViewer::THistoryViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
                               std::uint8_t aHistoryId)
    : TListViewer(bounds, 1, aHScrollBar, aVScrollBar), historyId(aHistoryId) {
    SetRange(HistoryCount(historyId));
    // Entry 0 is the text the line holds right now; the one before it is the likely pick.
    if (range > 1) FocusItem(1);
    if (hScrollBar) {
        std::size_t widest = 0;
        for (int i = 0; i < range; ++i) widest = std::max(widest, HistoryStr(historyId, i).size());
        // Zero when the entries fit: with a view 20 wide, a longest entry of 30 gives 13, one of
        // 17 gives 0.
        hScrollBar->SetRange(0, std::max(static_cast<int>(widest) - size.x + 3, 0));
    }
}

// normal, inactive, focused, selected, divider: all in the window's text colours
TPalette THistoryViewer::GetPalette() const { return "\x06\x06\x07\x06\x06"; }

std::string THistoryViewer::GetText(int item) const { return std::string(HistoryStr(historyId, item)); }

void THistoryViewer::HandleEvent(TEvent& event) {
    // Both answers are fixed before the base class sees the event, because it clears the mouse
    // event it handles.
    const bool choose = (event.what == evMouseDown && event.mouse.doubleClick) ||
                        (event.what == evKeyDown && event.keyDown.keyCode == platform::kbEnter);
    const bool cancel = (event.what == evKeyDown && event.keyDown.keyCode == platform::kbEsc) ||
                        (event.what == evCommand && event.message.command == cmCancel);
    if (choose || cancel) {
        // The base class moves the focus to the entry under the mouse; without this, GetSelection
        // would return the one focused before.
        if (choose && event.what == evMouseDown) TListViewer::HandleEvent(event);
        EndModal(choose ? cmOK : cmCancel);
        ClearEvent(event);
        return;
    }
    TListViewer::HandleEvent(event);
}

// THistoryWindow

THistoryWindow::THistoryWindow(const TRect& bounds, std::uint8_t historyId)
    : TWindow(bounds, {}, wnNoNumber) {
    // Assigned, not or-ed in, so closing is the one window flag left.
    flags = wfClose;
    TRect inside = GetExtent();
    inside.Grow(-1, -1);
    TScrollBar* hBar = StandardScrollBar(sbHorizontal | sbHandleKeyboard);
    TScrollBar* vBar = StandardScrollBar(sbVertical | sbHandleKeyboard);
    viewer = Insert(std::make_unique<THistoryViewer>(inside, hBar, vBar, historyId));
}

// frame passive, frame active, icons, scroll bar page, scroll bar controls, text, focused
// text: the input line's colours inside a dialog
TPalette THistoryWindow::GetPalette() const { return "\x13\x13\x15\x18\x19\x13\x14"; }

// With an empty list this is an empty string, as HistoryStr accepts an index that has no entry.
std::string THistoryWindow::GetSelection() const { return viewer->GetText(viewer->focused); }

// THistory

THistory::THistory(const TRect& bounds, TInputLine* aLink, std::uint8_t aHistoryId)
    : TView(bounds), link(aLink), historyId(aHistoryId) {
    // Post-processing lets the button see the ↓ key after the focused input line has passed it by.
    options |= ofPostProcess;
    eventMask |= evBroadcast;
}

// arrow, sides
TPalette THistory::GetPalette() const { return "\x16\x17"; }

void THistory::Draw() {
    TDrawBuffer buffer;
    // The low byte, 2, colours the sides; the text between the tildes takes the high byte, 1, the
    // arrow's colour.
    buffer.MoveCStr(0, historyIcon, GetColor(0x0102));
    WriteLine(0, 0, size.x, size.y, buffer);
}

std::unique_ptr<THistoryWindow> THistory::InitHistoryWindow(const TRect& bounds) {
    auto window = std::make_unique<THistoryWindow>(bounds, historyId);
    window->helpCtx = link->helpCtx;
    return window;
}

void THistory::RecordHistory(std::string_view text) { HistoryAdd(historyId, text); }

void THistory::DropDown() {
    // Recorded first, so that a line with text finds that text as entry 0 and the viewer can start
    // on the one before it.
    RecordHistory(link->data);
    // Under the line, one column wider on each side, at most seven entries, inside the owner.
    TRect r = link->GetBounds();
    r.a.x--;
    r.b.x++;
    r.a.y--;
    r.b.y += 7;
    r.Intersect(owner->GetExtent());
    // Done after the cut, so the window also stays off the owner's last row. A line at
    // (10,5)-(30,6) in a large owner gives (9,4)-(31,12): 8 rows, 6 of them inside the frame.
    r.b.y--;
    auto window = InitHistoryWindow(r);
    // The window still belongs to `window` after the run, so its selection can be read below.
    if (owner->ExecView(window.get()) == cmOK) {
        link->SetText(window->GetSelection());
        link->SelectAll(true);
    }
}

void THistory::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    const bool open = event.what == evMouseDown ||
                      (event.what == evKeyDown && CtrlToArrow(event.keyDown.keyCode) == platform::kbDown &&
                       link->GetState(sfFocused));
    if (open) {
        // If the line can't take the focus the list stays closed, but the event is used up all the
        // same.
        if (link->Focus() && owner) DropDown();
        ClearEvent(event);
    } else if (event.what == evBroadcast) {
        // The broadcast comes for other views too; infoPtr tells which one lost the focus.
        const bool linkLeft = event.message.command == cmReleasedFocus && event.message.infoPtr == link;
        if (linkLeft || event.message.command == cmRecordHistory) RecordHistory(link->data);
    }
}

}  // namespace textui
