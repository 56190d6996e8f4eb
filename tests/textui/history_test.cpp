/*
 * Tests the history lists directly and then through the button that drops a list down beside an
 * input line. The lists are reached by a number and belong to no object, so what one test adds
 * could be seen by the next; the direct tests clear them before and after. The button tests fill
 * list 100 in the constructor, queue their input, run the dialog and then look at the line's text,
 * the list or the recorded screen.
 */
#include "textui/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_runner.h"
#include "textui/dialogs.h"

namespace {

using namespace platform;
using textui::HistoryAdd;
using textui::HistoryCount;
using textui::HistoryStr;
using textui::TRect;

// Copies the entries from index 0, the most recent, to the oldest, so a whole list can be compared
// at once.
std::vector<std::string> List(std::uint8_t id) {
    std::vector<std::string> entries;
    for (int i = 0; i < HistoryCount(id); ++i) entries.emplace_back(HistoryStr(id, i));
    return entries;
}

struct OrderCase {
    const char* what;
    std::vector<std::string> added;
    std::vector<std::string> kept;
};

TEST(HistoryList, MostRecentFirstWithoutDuplicates) {
    const OrderCase cases[] = {
        {"most recent first", {"A", "B", "C"}, {"C", "B", "A"}},
        {"a repeated entry moves to the front", {"A", "B", "A"}, {"A", "B"}},
        {"the same entry twice is kept once", {"A", "A"}, {"A"}},
        {"empty texts are not kept", {"A", "", "B"}, {"B", "A"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share list 7, so entries of the case before would show up in this one.
        textui::ClearHistory();
        for (const std::string& text : c.added) HistoryAdd(7, text);
        EXPECT_EQ(List(7), c.kept);
    }
    textui::ClearHistory();
}

TEST(HistoryList, FullListDropsTheOldestAndListsAreApart) {
    textui::ClearHistory();
    // Adds F0 up to F(capacity + 2), three more than fit, so F0 to F2 drop out and F3 is left as
    // the oldest at index capacity - 1.
    for (int i = 0; i < textui::historyCapacity + 3; ++i) HistoryAdd(100, "F" + std::to_string(i));
    HistoryAdd(5, "OTHER");
    ASSERT_EQ(HistoryCount(100), textui::historyCapacity);
    EXPECT_EQ(HistoryStr(100, 0), "F" + std::to_string(textui::historyCapacity + 2));
    EXPECT_EQ(HistoryStr(100, textui::historyCapacity - 1), "F3");
    // An index outside the list gives an empty text on either side. Empty texts are not stored, so
    // this cannot be mistaken for an entry.
    EXPECT_EQ(HistoryStr(100, textui::historyCapacity), "");
    EXPECT_EQ(HistoryStr(100, -1), "");
    EXPECT_EQ(List(5), std::vector<std::string>{"OTHER"});
    EXPECT_EQ(HistoryCount(6), 0);
    textui::ClearHistory();
}

// An input line with its history button at dialog (2,2)-(22,3) and (22,2)-(25,3); the
// dialog sits at the desktop's top left, one row below the screen's.
class HistoryButtonTest : public textui_testing::DialogTest {
protected:
    HistoryButtonTest() {
        // The dialog owns the views and Insert hands back a plain pointer. The line has to exist
        // before the history button, which is given a pointer to it.
        line = dialog.Insert(std::make_unique<textui::TInputLine>(TRect(2, 2, 22, 3), 20));
        dialog.Insert(std::make_unique<textui::THistory>(TRect(22, 2, 25, 3), line, 100));
        other = dialog.Insert(std::make_unique<textui::TInputLine>(TRect(2, 5, 22, 6), 20));
        line->Select();
        HistoryAdd(100, "ONE");
        HistoryAdd(100, "TWO");
        line->SetText("NEW");
    }

    textui::TDialog dialog{TRect(0, 0, 40, 14), "Test"};
    textui::TInputLine* line;
    textui::TInputLine* other;
};

TEST_F(HistoryButtonTest, DownShowsTheListWithTheCurrentTextOnTop) {
    Keys({kbDown});
    Run(dialog);
    // An assertion and not an expectation, because the PauseRow calls below need a recorded
    // screen.
    ASSERT_GE(app->pauses.size(), 1u);
    // The list covers the line: entries from dialog row 2 (screen row 3), column 2.
    EXPECT_EQ(PauseRow(0, 3).substr(3, 3), "NEW");
    EXPECT_EQ(PauseRow(0, 4).substr(3, 3), "TWO");
    EXPECT_EQ(PauseRow(0, 5).substr(3, 3), "ONE");
    EXPECT_EQ(line->data, "NEW");  // cancelled
}

struct ChooseCase {
    const char* what;
    std::vector<KeyCode> keys;
    std::string_view result;
};

TEST_F(HistoryButtonTest, EnterChoosesEscCancels) {
    // The first Down opens the list as NEW, TWO, ONE with the focus on TWO. A second Down
    // therefore reaches ONE, and Up reaches NEW.
    const ChooseCase cases[] = {
        {"the entry before the current one is offered first", {kbDown, kbEnter}, "TWO"},
        {"Down moves further back", {kbDown, kbDown, kbEnter}, "ONE"},
        {"Up goes to the current text", {kbDown, kbUp, kbEnter}, "NEW"},
        {"Esc keeps the line", {kbDown, kbDown, kbEsc}, "NEW"},
    };
    for (const ChooseCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The line still holds the choice of the case before, for example ONE when the Esc case
        // starts.
        line->SetText("NEW");
        for (KeyCode key : c.keys) host().PushKey(key);
        Run(dialog);
        EXPECT_EQ(line->data, c.result);
    }
}

TEST_F(HistoryButtonTest, ClickOnTheArrowDropsTheListDown) {
    // Takes the focus away first, so that the click has to bring it back to the line as well as
    // open the list.
    other->Select();
    Click(22 + 1, 3);
    Keys({kbEnter});
    Run(dialog);
    EXPECT_TRUE(line->GetState(textui::sfSelected));
    EXPECT_EQ(line->data, "TWO");
}

TEST_F(HistoryButtonTest, LeavingTheLineRecordsItsText) {
    Type("LATEST");
    Keys({kbTab});
    Run(dialog);
    EXPECT_EQ(HistoryStr(100, 0), "LATEST");
    // ONE, TWO and LATEST. The typed letters replaced the selected NEW, which was not recorded.
    EXPECT_EQ(HistoryCount(100), 3);
}

TEST_F(HistoryButtonTest, ArrowIsDrawnInTheHistoryColours) {
    Run(dialog);
    const platform::TextScreen& screen = app->pauses.at(0);
    EXPECT_EQ(screen.At(23, 3).ch, 0x19);    // ↓
    // The high digit of an attribute is the background and the low one the foreground: 2 is green,
    // 0 black and 7 gray.
    EXPECT_EQ(screen.At(23, 3).attr, 0x20);  // black on green
    EXPECT_EQ(screen.At(22, 3).attr, 0x72);  // green sides on the dialog's gray
}

}  // namespace
