#pragma once
// A list of `range` items in one or more columns, filled top to bottom then left to
// right, with a focused item that follows keys, mouse and the scroll bars. Selecting an
// item (Space, double click) broadcasts cmListItemSelected to the owner.
#include <string>

#include "textui/scrollbar.h"
#include "textui/views.h"

namespace textui {

class TListViewer : public TView {
public:
    // `aVScrollBar` follows the focused item; with several columns it may lie horizontally
    // and then steps by a column.
    TListViewer(const TRect& bounds, int aNumCols, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar);

    void ChangeBounds(const TRect& bounds) override;
    void Draw() override;
    TPalette GetPalette() const override;
    void HandleEvent(TEvent& event) override;
    void SetState(std::uint16_t aState, bool enable) override;

    // Makes `item` focused and scrolls it into sight.
    virtual void FocusItem(int item);
    // FocusItem after limiting `item` to the range.
    void FocusItemNum(int item);
    virtual std::string GetText(int item) const;
    virtual bool IsSelected(int item) const { return item == focused; }
    virtual void SelectItem(int item);
    void SetRange(int aRange);

    TScrollBar* hScrollBar;
    TScrollBar* vScrollBar;
    int numCols;
    int topItem = 0, focused = 0, range = 0;

protected:
    // Each column's cells, its divider included.
    int ColumnWidth() const { return size.x / numCols + 1; }

private:
    int ItemAt(TPoint local) const;
    // The item next to the focused one in the direction of a point outside the list.
    int ItemBeside(TPoint local) const;
    void TrackMouse(TEvent& event);
    bool HandleKey(const KeyDownEvent& key);
};

}  // namespace textui
