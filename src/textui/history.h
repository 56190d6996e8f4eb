#pragma once
// Input histories: lists of earlier entries kept per history id, most recent first, and
// the ↓ button beside an input line that drops such a list down to choose from.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "textui/inputline.h"
#include "textui/listviewer.h"
#include "textui/window.h"

namespace textui {

// Entries kept per list; the oldest goes when a list is full.
inline constexpr int historyCapacity = 20;

// Puts `text` at the front of list `id`; an equal entry already there moves instead of
// doubling. Empty texts are not recorded.
void HistoryAdd(std::uint8_t id, std::string_view text);
int HistoryCount(std::uint8_t id);
// Entry `index` of list `id`, 0 the most recent; empty when there is none.
std::string_view HistoryStr(std::uint8_t id, int index);
void ClearHistory();

class THistoryViewer : public TListViewer {
public:
    THistoryViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
                   std::uint8_t aHistoryId);

    TPalette GetPalette() const override;
    std::string GetText(int item) const override;
    // Enter or a double click chooses (cmOK); Esc cancels.
    void HandleEvent(TEvent& event) override;

    std::uint8_t historyId;
};

class THistoryWindow : public TWindow {
public:
    THistoryWindow(const TRect& bounds, std::uint8_t historyId);

    TPalette GetPalette() const override;
    // The focused entry.
    std::string GetSelection() const;

    THistoryViewer* viewer;
};

class THistory : public TView {
public:
    THistory(const TRect& bounds, TInputLine* aLink, std::uint8_t aHistoryId);

    void Draw() override;
    TPalette GetPalette() const override;
    // A click, or ↓ while the input line is focused, drops the list down; the entry
    // chosen replaces the line's text. The line's text is recorded when it loses focus
    // and when a button is pressed (cmRecordHistory).
    void HandleEvent(TEvent& event) override;
    virtual std::unique_ptr<THistoryWindow> InitHistoryWindow(const TRect& bounds);
    virtual void RecordHistory(std::string_view text);

    TInputLine* link;
    std::uint8_t historyId;

private:
    void DropDown();
};

}  // namespace textui
