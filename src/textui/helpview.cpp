/*
 * Shows one help topic at a time in a scrolling view and lets the reader follow its
 * cross-references. Keys and clicks pick a cross-reference, its context is looked up in the help
 * file, and the topic found replaces the shown one. Scroll position, mouse hits and
 * cross-reference places are compared as columns and lines of the wrapped text, so a new topic or
 * width needs a new layout before it is drawn. The window around the viewer owns the file and
 * turns Esc into closing.
 */
#include "textui/helpview.h"

#include <algorithm>

#include "platform/cp852.h"
#include "platform/keys.h"

namespace textui {

namespace {

// Colours pass through two tables: MapColor(2) takes the second entry here, 7, and the seventh
// entry of cpHelpWindow is 46 hex, application entry 70.
constexpr TPalette cpHelpViewer = "\x06\x07\x08";
// Application entries 64-71: frame, scroll bars and the viewer's three colours.
constexpr TPalette cpHelpWindow = "\x40\x41\x42\x43\x44\x45\x46\x47";

}  // namespace

THelpViewer::THelpViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
                         THelpFile& aHelpFile, int context)
    : TScroller(bounds, aHScrollBar, aVScrollBar), helpFile_(aHelpFile) {
    options |= ofSelectable;
    growMode = gfGrowHiX | gfGrowHiY;
    topic_ = helpFile_.GetTopic(context);
    Layout();
}

TPalette THelpViewer::GetPalette() const { return cpHelpViewer; }

void THelpViewer::Layout() {
    // The width goes first, since wrapping decides both the number of lines and the longest line.
    topic_->SetWidth(size.x);
    SetLimit(topic_->MaxLineLength(), topic_->NumLines());
}

void THelpViewer::ChangeBounds(const TRect& bounds) {
    TScroller::ChangeBounds(bounds);
    Layout();
    DrawView();
}

void THelpViewer::SwitchToTopic(int context) {
    // This frees the old topic, so nothing that points into it may be used afterwards. The
    // selection restarts at 0 because the old index may not exist in the new topic.
    topic_ = helpFile_.GetTopic(context);
    selected_ = 0;
    ScrollTo(0, 0);
    Layout();
    DrawView();
}

void THelpViewer::Draw() {
    const std::uint8_t normal = MapColor(1);
    const std::uint8_t crossRef = MapColor(2);
    const std::uint8_t selectedRef = MapColor(3);
    for (int row = 0; row < size.y; ++row) {
        const int line = delta.y + row;
        TDrawBuffer buffer;
        buffer.MoveChar(0, ' ', normal, size.x);
        const std::string_view text = topic_->GetLine(line);
        if (static_cast<int>(text.size()) > delta.x)
            buffer.MoveStr(0, text.substr(static_cast<std::size_t>(delta.x)), normal);
        for (int i = 0; i < topic_->NumCrossRefs(); ++i) {
            TPoint where;
            int length = 0, ref = 0;
            topic_->GetCrossRef(i, where, length, ref);
            if (where.y != line) continue;
            const std::uint8_t color = i == selected_ && GetState(sfFocused) ? selectedRef : crossRef;
            // Only the attribute changes, over text already in the buffer. A reference partly
            // scrolled off keeps its visible part: with delta.x 10, one at columns 8 to 12 colours
            // buffer columns 0 to 2.
            for (int column = where.x; column < where.x + length; ++column)
                if (column >= delta.x && column - delta.x < size.x) buffer.PutAttribute(column - delta.x, color);
        }
        WriteLine(0, row, size.x, 1, buffer);
    }
}

// Needs a topic with at least one cross-reference, which Select checks. In a view 60 columns wide
// at delta.x 0, a reference at column 55 of length 10 scrolls to 55 + 10 - 60 = 5.
void THelpViewer::ScrollToSelected() {
    TPoint where;
    int length = 0, ref = 0;
    topic_->GetCrossRef(selected_, where, length, ref);
    TPoint d = delta;
    if (where.x < d.x) d.x = where.x;
    else if (where.x + length > d.x + size.x) d.x = where.x + length - size.x;
    if (where.y < d.y) d.y = where.y;
    else if (where.y >= d.y + size.y) d.y = where.y - size.y + 1;
    if (d != delta) ScrollTo(d.x, d.y);
}

void THelpViewer::Select(int index) {
    const int count = topic_->NumCrossRefs();
    if (count == 0) return;
    // % keeps the sign of the dividend, hence the added count: with 3 references, -1 becomes 2 and
    // 3 becomes 0.
    selected_ = (index % count + count) % count;
    ScrollToSelected();
    DrawView();
}

int THelpViewer::CrossRefAt(TPoint where) const {
    for (int i = 0; i < topic_->NumCrossRefs(); ++i) {
        TPoint at;
        int length = 0, ref = 0;
        topic_->GetCrossRef(i, at, length, ref);
        if (at.y == where.y && where.x >= at.x && where.x < at.x + length) return i;
    }
    return -1;
}

void THelpViewer::HandleEvent(TEvent& event) {
    TScroller::HandleEvent(event);
    if (event.what == evKeyDown) {
        switch (event.keyDown.keyCode) {
        case platform::kbTab: Select(selected_ + 1); break;
        case platform::kbShiftTab: Select(selected_ - 1); break;
        case platform::kbEnter:
            if (topic_->NumCrossRefs() > 0) {
                TPoint where;
                int length = 0, ref = 0;
                topic_->GetCrossRef(selected_, where, length, ref);
                // `ref` is a copy, so it outlives the topic that is replaced here.
                SwitchToTopic(ref);
            }
            break;
        // Other keys stay uncleared, so that Esc still reaches the window's own test.
        default: return;
        }
        ClearEvent(event);
    } else if (event.what == evMouseDown) {
        // Adding delta turns a place in the view into a place in the text, as CrossRefAt expects.
        const int index = CrossRefAt(MakeLocal(event.mouse.where) + delta);
        if (index >= 0) {
            if (event.mouse.doubleClick) {
                TPoint where;
                int length = 0, ref = 0;
                topic_->GetCrossRef(index, where, length, ref);
                SwitchToTopic(ref);
            } else {
                Select(index);
            }
        }
        ClearEvent(event);
    }
}

THelpWindow::THelpWindow(std::unique_ptr<THelpFile> aHelpFile, int context)
    : TWindow(TRect(0, 0, 65, 16), "Pomoč okno"_cp, wnNoNumber), helpFile_(std::move(aHelpFile)) {
    options |= ofCentered;
    TRect r = GetExtent();
    r.Grow(-2, -1);
    // helpFile_ is already set when this body runs, which the viewer needs: it reads its first
    // topic while being constructed.
    viewer = Insert(std::make_unique<THelpViewer>(r, StandardScrollBar(sbHorizontal | sbHandleKeyboard),
                                                  StandardScrollBar(sbVertical | sbHandleKeyboard),
                                                  *helpFile_, context));
}

TPalette THelpWindow::GetPalette() const { return cpHelpWindow; }

void THelpWindow::HandleEvent(TEvent& event) {
    TWindow::HandleEvent(event);
    // Tested after TWindow has had the event, so one that was used up there no longer matches.
    const bool escape = event.what == evKeyDown && event.keyDown.keyCode == platform::kbEsc;
    const bool cancel = event.what == evCommand && event.message.command == cmCancel && GetState(sfModal);
    if (!escape && !cancel) return;
    ClearEvent(event);
    if (GetState(sfModal))
        EndModal(cmCancel);
    else
        Close();
}

}  // namespace textui
