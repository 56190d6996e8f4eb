/*
 * Drives a TInputLine inside a dialog with queued keys and clicks, then checks its text, its
 * selection and the screen. Text is prepared with SetText before Run, and the run begins with the
 * whole text selected, so a typed character replaces it unless another key or a click moves the
 * cursor first. A view shows its text from its second cell, which is why text offset n of the main
 * line stands at screen column 3 + n. The line and its insert or overwrite mode outlive a run, so
 * repeated runs have to reset them.
 */
#include "textui/inputline.h"

#include <gtest/gtest.h>

#include <vector>

#include "dialog_runner.h"
#include "textui/dialogs.h"

namespace {

using namespace platform;
using textui::TDialog;
using textui::TInputLine;
using textui::TRect;

// A dialog at the desktop's top left (screen row 1) with an 8-byte line in a 12-cell view
// at dialog (2,2), that is screen (2,3), and a second line to move the focus to.
class InputLineTest : public textui_testing::DialogTest {
protected:
    InputLineTest() {
        line = dialog.Insert(std::make_unique<TInputLine>(TRect(2, 2, 14, 3), 8));
        other = dialog.Insert(std::make_unique<TInputLine>(TRect(2, 4, 14, 5), 8));
        line->Select();
    }

    // The input must be queued before Run, which handles it and returns when it is used up.
    void RunWith(std::string_view initial, std::initializer_list<KeyCode> keys) {
        line->SetText(initial);
        Keys(keys);
        Run(dialog);
    }

    TDialog dialog{TRect(0, 0, 40, 8), "Test"};
    TInputLine* line;
    TInputLine* other;
};

// The low byte is the control character, 1 for ^A up to 0x19 for ^Y; the high byte is the key's
// scan code.
constexpr KeyCode kbCtrlA = 0x1E01, kbCtrlD = 0x2004, kbCtrlF = 0x2106, kbCtrlG = 0x2207, kbCtrlH = 0x2308,
                  kbCtrlS = 0x1F13, kbCtrlV = 0x2F16, kbCtrlY = 0x1519;

struct EditCase {
    const char* what;
    std::string_view initial;
    std::vector<KeyCode> keys;
    std::string_view data;
    // An offset in the text, not a screen column.
    int cursor;
};

TEST_F(InputLineTest, EditingKeys) {
    // Code page letters lie above 0x7F. Where char is signed, a direct conversion would extend the
    // sign and set the high bits of the key code.
    const KeyCode cCaron = static_cast<unsigned char>("č"_cp[0]);
    // Home and End come first in many cases to drop the selection. In "Backspace deletes before
    // the cursor", End gives 3, Left gives 2, and Backspace removes the B at offset 1 and leaves
    // the cursor there.
    const EditCase cases[] = {
        {"typing replaces the text selected on focus", "ABC", {'X', 'Y'}, "XY", 2},
        {"End then typing appends", "ABC", {kbEnd, 'D'}, "ABCD", 4},
        {"Home inserts in front", "ABC", {kbHome, 'X'}, "XABC", 1},
        {"Backspace deletes before the cursor", "ABC", {kbEnd, kbLeft, kbBack}, "AC", 1},
        {"Del deletes under the cursor", "ABC", {kbHome, kbDel}, "BC", 0},
        {"Backspace on the selection deletes it", "ABC", {kbBack}, "", 0},
        {"Del on the selection deletes it", "ABC", {kbDel}, "", 0},
        {"Backspace at the start does nothing", "ABC", {kbHome, kbBack}, "ABC", 0},
        {"Right stops at the end", "AB", {kbHome, kbRight, kbRight, kbRight, 'X'}, "ABX", 3},
        {"overwrite replaces", "ABC", {kbHome, kbIns, 'X', 'Y'}, "XYC", 2},
        {"overwrite at the end appends", "ABC", {kbEnd, kbIns, 'D'}, "ABCD", 4},
        {"Ins twice is insert again", "ABC", {kbHome, kbIns, kbIns, 'X'}, "XABC", 1},
        {"a full line refuses more", "ABCDEFGH", {kbEnd, 'X'}, "ABCDEFGH", 8},
        {"a full line refuses an insert in the middle", "ABCDEFGH", {kbHome, 'X'}, "ABCDEFGH", 0},
        {"a full line still takes an overwrite", "ABCDEFGH", {kbHome, kbIns, 'X'}, "XBCDEFGH", 1},
        {"WordStar ^A ^D ^G", "ABC", {kbCtrlA, kbCtrlD, kbCtrlG}, "AC", 1},
        {"WordStar ^F ^S ^H", "ABC", {kbCtrlF, kbCtrlS, kbCtrlH}, "AC", 1},
        {"WordStar ^V overwrites", "ABC", {kbCtrlA, kbCtrlV, 'Z'}, "ZBC", 1},
        {"^Y clears the line", "ABC", {kbEnd, kbCtrlY}, "", 0},
        {"code page 852 letters are typed", "AB", {kbEnd, cCaron}, "AB\x9F", 3},
        {"Ctrl-Backspace types nothing", "AB", {kbEnd, kbCtrlBack}, "AB", 2},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Goes back to insert mode, which a case with a single Ins or ^V leaves switched to
        // overwrite.
        line->NormalCursor();
        line->Select();
        line->SetText(c.initial);
        for (KeyCode key : c.keys) host().PushKey(key);
        // Pauses pile up over the cases, so the last one belongs to this run.
        Run(dialog);
        EXPECT_EQ(line->data, c.data);
        // The cursor as it stood on the screen: the line starts at column 2, its text at 3.
        EXPECT_EQ(app->pauses.back().cursorColumn, 3 + c.cursor);
    }
}

TEST_F(InputLineTest, ShiftArrowsSelectAndTypingReplacesTheSelection) {
    line->SetText("ABCD");
    Keys({kbEnd});
    // From 4, two steps left select "CD" and the step right shrinks that to "D", as the
    // selection's fixed end stays at 4. X then replaces the D alone.
    host().PushKey(kbLeft, kbLeftShift);
    host().PushKey(kbLeft, kbLeftShift);
    host().PushKey(kbRight, kbLeftShift);
    Keys({'X'});
    Run(dialog);
    EXPECT_EQ(line->data, "ABCX");
}

TEST_F(InputLineTest, CursorShapeFollowsInsertAndOverwrite) {
    RunWith("AB", {kbEnd});
    EXPECT_EQ(host().Screen().cursorShape, CursorShape::Underline);
    EXPECT_EQ(host().Screen().cursorColumn, 2 + 1 + 2);
    EXPECT_EQ(host().Screen().cursorRow, 3);
    // Ins switches to overwrite, which the block cursor shows.
    RunWith("AB", {kbIns});
    EXPECT_EQ(host().Screen().cursorShape, CursorShape::Block);
}

TEST_F(InputLineTest, LongTextScrollsWithArrowsAtTheEnds) {
    auto* narrow = dialog.Insert(std::make_unique<TInputLine>(TRect(20, 2, 26, 3), 8));
    narrow->Select();
    narrow->SetText("ABCDEFGH");
    Keys({kbEnd});
    Run(dialog);
    // Six cells: an arrow or blank, four letters, the cursor's cell.
    EXPECT_EQ(PauseRow(0, 3).substr(20, 6), std::string("\x11") + "EFGH ");
    Click(20, 3);  // the left arrow scrolls back one byte
    Run(dialog);
    // The view now starts at D instead of E, so H is hidden on the right and the second arrow
    // appears.
    EXPECT_EQ(PauseRow(1, 3).substr(20, 6), std::string("\x11") + "DEFG\x10");
    Keys({kbHome});
    Run(dialog);
    EXPECT_EQ(PauseRow(2, 3).substr(20, 6), " ABCD\x10");
}

TEST_F(InputLineTest, FocusSelectsAllAndColoursTheSelection) {
    line->SetText("ABC");
    Run(dialog);
    EXPECT_EQ(app->pauses[0].cursorColumn, 3 + 3);
    // Inside a dialog: text white on blue, selection white on green.
    EXPECT_EQ(app->pauses[0].At(3, 3).attr, 0x2F);
    // The selection covers columns 3 to 5; column 6 is the first cell after the text.
    EXPECT_EQ(app->pauses[0].At(6, 3).attr, 0x1F);

    // Leaving the line drops the selection and shows the text from its start.
    line->SelectAll(true);
    other->Select();
    EXPECT_EQ(line->selEnd, 0);
    EXPECT_EQ(line->firstPos, 0);
}

TEST_F(InputLineTest, ClickPlacesTheCursor) {
    line->SetText("ABCD");
    // Column 5 is text offset 2. The click also drops the selection, or X would replace the whole
    // text.
    Click(2 + 3, 3);  // on "C"
    Type("X");
    Run(dialog);
    EXPECT_EQ(line->data, "ABXCD");
}

TEST_F(InputLineTest, ClickOnAnotherLineFocusesItAndKeepsTheCursorThere) {
    other->SetText("XY");
    // Gaining the focus normally selects everything. Here the clicked position wins, so Z goes in
    // at offset 1 and does not replace "XY".
    Click(2 + 2, 5);  // on "Y"
    Type("Z");
    Run(dialog);
    EXPECT_TRUE(other->GetState(textui::sfSelected));
    EXPECT_EQ(other->data, "XZY");
}

TEST_F(InputLineTest, DataRecordIsNulTerminatedAndCutToMaxLen) {
    // Eight bytes of text and the terminator; the buffer given to GetData needs this size.
    EXPECT_EQ(line->DataSize(), 9u);
    line->SetData("TOOLONGTEXT");
    EXPECT_EQ(line->data, "TOOLONGT");
    char record[9];
    line->GetData(record);
    EXPECT_STREQ(record, "TOOLONGT");
}

}  // namespace
