/*
 * Runs a list of numbered items beside a scroll bar and checks which item has the focus, which one
 * is at the top and how the columns are drawn. Focus and bar are tied together both ways: keys
 * move the focus and the bar's value follows, while a click on the bar moves the focus. Choosing
 * an item with a double click or Space reaches the dialog as a broadcast, which it counts.
 */
#include "textui/listviewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_runner.h"
#include "textui/dialogs.h"

namespace {

using namespace platform;
using textui::TRect;

class NumberList : public textui::TListViewer {
public:
    // The list holds a plain pointer to its vertical bar, which the dialog owns; it has no
    // horizontal one.
    NumberList(const TRect& bounds, int columns, int count, textui::TScrollBar* bar)
        : TListViewer(bounds, columns, nullptr, bar) {
        SetRange(count);
    }
    // The text carries the item's index, so the screen shows which item landed in which cell.
    std::string GetText(int item) const override { return "Item" + std::to_string(item); }
};

// Counts the cmListItemSelected broadcasts of its lists.
class ListDialog : public textui::TDialog {
public:
    ListDialog() : TDialog(TRect(0, 0, 40, 12), "Test") {}
    void HandleEvent(textui::TEvent& event) override {
        // Counted before the base class handles the event, so the count does not depend on what it
        // does with it.
        if (event.what == textui::evBroadcast && event.message.command == textui::cmListItemSelected)
            ++itemsSelected;
        TDialog::HandleEvent(event);
    }
    int itemsSelected = 0;
};

// A list at dialog (2,2), four rows high and 21 cells wide, with its bar on the right; on
// the screen the list's first row is row 3.
class ListViewerTest : public textui_testing::DialogTest {
protected:
    NumberList* MakeList(int columns, int count) {
        // The bar comes first because the list takes its pointer. It stands in column 23, right
        // after the list's last cell.
        bar = dialog.Insert(std::make_unique<textui::TScrollBar>(TRect(23, 2, 24, 6)));
        list = dialog.Insert(std::make_unique<NumberList>(TRect(2, 2, 23, 6), columns, count, bar));
        list->Select();
        return list;
    }

    ListDialog dialog;
    textui::TScrollBar* bar = nullptr;
    NumberList* list = nullptr;
};

struct KeyCase {
    const char* what;
    int columns;
    std::vector<KeyCode> keys;
    int focused;
    int topItem;
};

TEST_F(ListViewerTest, KeysMoveTheFocusAndScroll) {
    // With four rows, five Downs give focus 5 and top 5 - 3 = 2, just enough to keep it visible.
    // In two columns Right adds 4; from 4 it reaches 8, past the 0 to 7 on show, so the top moves
    // one column to 4.
    const KeyCase cases[] = {
        {"Down scrolls one row at the bottom", 1, {kbDown, kbDown, kbDown, kbDown, kbDown}, 5, 2},
        {"Up stops at the first item", 1, {kbUp}, 0, 0},
        {"PgDn moves a page", 1, {kbPgDn}, 4, 1},
        {"End goes to the last row shown", 1, {kbEnd}, 3, 0},
        {"Ctrl-PgDn goes to the last item", 1, {kbCtrlPgDn}, 29, 26},
        {"Ctrl-PgDn then Ctrl-PgUp", 1, {kbCtrlPgDn, kbCtrlPgUp}, 0, 0},
        {"Down stops at the last item", 1, {kbCtrlPgDn, kbDown}, 29, 26},
        {"Right moves a column", 2, {kbRight}, 4, 0},
        {"Right past the last column scrolls a column", 2, {kbRight, kbRight}, 8, 4},
        {"Left stops at the first item", 2, {kbLeft}, 0, 0},
        {"PgDn moves both columns", 2, {kbPgDn}, 8, 4},
        {"End goes to the last item shown", 2, {kbEnd}, 7, 0},
        {"WordStar ^X is Down", 1, {0x2D18, 0x2D18}, 2, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with a new list at item 0. The list goes before the bar it points to.
        dialog.Remove(list).reset();
        dialog.Remove(bar).reset();
        MakeList(c.columns, 30);
        for (KeyCode key : c.keys) host().PushKey(key);
        Run(dialog);
        EXPECT_EQ(list->focused, c.focused);
        EXPECT_EQ(list->topItem, c.topItem);
        // The bar stands for the focused item and not for the top one.
        EXPECT_EQ(bar->value, c.focused);
    }
}

TEST_F(ListViewerTest, ColumnsFillTopToBottomWithDividers) {
    MakeList(2, 6);
    Run(dialog);
    // Columns of 11 cells: a blank, the text, the divider in the last cell (the last
    // column's falls outside).
    EXPECT_EQ(PauseRow(0, 3).substr(2, 21), " Item0    \xB3 Item4    ");
    EXPECT_EQ(PauseRow(0, 4).substr(2, 21), " Item1    \xB3 Item5    ");
    // Item 6 does not exist, so the second column is blank here, but the divider is still drawn.
    EXPECT_EQ(PauseRow(0, 5).substr(2, 21), " Item2    \xB3          ");
    // Dialog colours: normal black on cyan, focused white on green, divider blue on cyan.
    const platform::TextScreen& screen = app->pauses[0];
    EXPECT_EQ(screen.At(3, 3).attr, 0x2F);
    EXPECT_EQ(screen.At(3, 4).attr, 0x30);
    EXPECT_EQ(screen.At(12, 3).attr, 0x31);
}

TEST_F(ListViewerTest, ClickFocusesAndDoubleClickSelects) {
    MakeList(2, 6);
    // The second column starts at 2 + 11 = 13 and its second row holds item 4 + 1 = 5.
    Click(2 + 11 + 2, 4);  // second column, second row: item 5
    Run(dialog);
    EXPECT_EQ(list->focused, 5);
    EXPECT_EQ(dialog.itemsSelected, 0);

    host().Advance(2000);  // not a double click with the first
    Click(2 + 2, 5);
    Click(2 + 2, 5, true);
    Run(dialog);
    EXPECT_EQ(list->focused, 2);
    // The pair of clicks makes one broadcast; the first of them just moves the focus.
    EXPECT_EQ(dialog.itemsSelected, 1);
}

TEST_F(ListViewerTest, SpaceSelectsTheFocusedItem) {
    MakeList(1, 3);
    Keys({kbDown, kbSpace});
    Run(dialog);
    EXPECT_EQ(list->focused, 1);
    EXPECT_EQ(dialog.itemsSelected, 1);
}

TEST_F(ListViewerTest, ScrollBarMovesTheFocus) {
    MakeList(1, 30);
    // The bar covers dialog rows 2 to 5, screen rows 3 to 6, so its last cell is at row 6.
    Click(23, 6);  // the bar's down arrow
    Run(dialog);
    EXPECT_EQ(bar->value, 1);
    EXPECT_EQ(list->focused, 1);
}

TEST_F(ListViewerTest, RangeShrinkKeepsTheFocusInside) {
    MakeList(1, 30);
    list->FocusItem(20);
    list->SetRange(5);
    // Focus 20 no longer exists and falls back to the last item, 5 - 1 = 4.
    EXPECT_EQ(list->focused, 4);
    EXPECT_LE(list->topItem, 4);
    list->SetRange(0);
    // An empty list keeps focus 0 although there is no item 0, so Space below must not broadcast a
    // choice.
    EXPECT_EQ(list->focused, 0);
    Keys({kbDown, kbCtrlPgDn, kbSpace});
    Run(dialog);
    EXPECT_EQ(list->focused, 0);
    EXPECT_EQ(dialog.itemsSelected, 0);
}

}  // namespace
