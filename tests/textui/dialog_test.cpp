/*
 * Drives dialogs, buttons, labels and message boxes with queued keys and clicks, then checks the
 * command that ends each modal run and the cells drawn meanwhile. A test calls Start first, builds
 * its dialog, queues input and only then runs it, because the modal loop works on what is already
 * waiting. The run helpers queue a quit behind that input, so a dialog that nothing else ended
 * still returns, as cancelled. The last test nests two modal runs and lets the quit unwind them
 * through one shared list of results.
 */
#include <gtest/gtest.h>

#include "textui/dialogs.h"
#include "textui/msgbox.h"
#include "textui_fixture.h"

using namespace textui;
using namespace platform;

namespace {

// Not one of the commands that end a TDialog, so it can press a button without closing anything
// and can also open the inner dialog in the nesting test.
constexpr std::uint16_t cmOther = 1000;

// A dialog at desktop (20, 5), screen (20, 6): OK (default), ~C~ancel, ~Y~es, ~N~o,
// a button whose command does not end it, and a label for Cancel.
std::unique_ptr<TDialog> MakeDialog() {
    auto dialog = std::make_unique<TDialog>(TRect(20, 5, 70, 15), "Dialog");
    dialog->Insert(std::make_unique<TButton>(TRect(2, 6, 12, 8), "O~K~", cmOK, bfDefault));
    // The raw pointer is kept for the label's link; the dialog owns the button.
    TButton* cancel = dialog->Insert(std::make_unique<TButton>(TRect(13, 6, 23, 8), "~C~ancel", cmCancel, bfNormal));
    dialog->Insert(std::make_unique<TButton>(TRect(24, 6, 34, 8), "~Y~es", cmYes, bfNormal));
    dialog->Insert(std::make_unique<TButton>(TRect(35, 6, 45, 8), "~N~o", cmNo, bfNormal));
    dialog->Insert(std::make_unique<TButton>(TRect(2, 3, 12, 5), "~Z~ap", cmOther, bfNormal));
    dialog->Insert(std::make_unique<TLabel>(TRect(13, 3, 30, 4), "~L~abel of Cancel", cancel));
    // Puts the focus on OK, the first view inserted. Insertion order is the Tab order, so Tab goes
    // to Cancel, and Shift-Tab goes to Zap and then to No.
    dialog->SelectNext(false);
    return dialog;
}

class Dialogs : public textui_testing::ProgramTest {
protected:
    // The quit has to be queued before ExecView, which returns only when the modal run is over.
    // Draining afterwards matters to tests that run twice under one Start, where unread input
    // would reach the second dialog.
    std::uint16_t RunDialog(TDialog& dialog) {
        QuitAfterInput();
        const std::uint16_t result = desk().ExecView(&dialog);
        DrainInput();
        return result;
    }
    // MessageBox builds and runs its own dialog, so only the returned command and a snapshot can
    // be checked.
    std::uint16_t RunMessageBox(std::string_view text, std::uint16_t options) {
        QuitAfterInput();
        const std::uint16_t result = MessageBox(text, options);
        DrainInput();
        return result;
    }
};

struct EndCase {
    const char* name;
    std::vector<KeyCode> keys;
    std::uint16_t result;
};

TEST_F(Dialogs, KeysEndTheModalRunWithACommand) {
    // In the Alt+Z case the button sends cmOther, the dialog stays up, and the queued quit then
    // ends it with cmCancel.
    const EndCase cases[] = {
        {"Esc cancels", {kbEsc}, cmCancel},
        {"Enter presses the default button", {kbEnter}, cmOK},
        {"Tab focuses the next button, which takes over the default", {kbTab, kbEnter}, cmCancel},
        {"Shift-Tab goes the other way round", {kbShiftTab, kbShiftTab, kbEnter}, cmNo},
        {"Space presses the focused button", {kbTab, kbTab, kbSpace}, cmYes},
        {"Alt+letter presses a button", {AltLetter('N')}, cmNo},
        {"a bare letter presses a button when the focus passes it on", {'y'}, cmYes},
        {"the close command cancels a modal dialog", {kbAltF3}, cmCancel},
        {"other commands leave it running", {AltLetter('Z')}, cmCancel},
        {"a label's letter focuses its link", {AltLetter('L'), kbEnter}, cmCancel},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new program for each case keeps focus and leftover input from carrying over.
        Start();
        auto dialog = MakeDialog();
        for (KeyCode key : c.keys) Key(key);
        EXPECT_EQ(RunDialog(*dialog), c.result);
    }
}

TEST_F(Dialogs, ClickOnAButtonPressesIt) {
    Start();
    auto dialog = MakeDialog();
    // Cancel starts at dialog column 13, which is screen column 33, and is 10 wide, so 36 falls
    // inside it. Dialog row 6 is screen row 12.
    Click(36, 12);  // inside "Cancel"'s face
    EXPECT_EQ(RunDialog(*dialog), cmCancel);
    auto again = MakeDialog();
    Click(47, 12);  // "Yes"
    EXPECT_EQ(RunDialog(*again), cmYes);
}

// A view that refuses to let the dialog end with OK.
class Refusing : public TView {
public:
    using TView::TView;
    // Other commands pass, so cmYes can still end the dialog.
    bool Valid(std::uint16_t command) override { return command != cmOK; }
};

TEST_F(Dialogs, AnInvalidViewKeepsTheDialogOpenExceptOnCancel) {
    Start();
    auto dialog = MakeDialog();
    dialog->Insert(std::make_unique<Refusing>(TRect(1, 1, 2, 2)));
    // Both Enters press OK and are refused; had either one closed the dialog, the result would be
    // cmOK instead of cmYes.
    Keys({kbEnter, kbEnter, AltLetter('Y')});
    EXPECT_EQ(RunDialog(*dialog), cmYes);
}

TEST_F(Dialogs, ButtonDrawsItsTitleAndShadow) {
    Start();
    auto dialog = MakeDialog();
    // The screen is recorded during the modal run, so the snapshot must be requested before it
    // starts.
    TakeSnapshot();
    RunDialog(*dialog);
    ASSERT_EQ(program().snapshots.size(), 1u);
    const TextScreen& s = program().snapshots[0].screen;
    // The button covers screen columns 22 to 31. Its text starts 4 cells in, which puts O at 26
    // and the shortcut K at 27.
    EXPECT_EQ(Text(s, 22, 12, 10), "    OK   ▄");
    EXPECT_EQ(Text(s, 22, 13, 10), "  ▀▀▀▀▀▀▀▀");
    EXPECT_EQ(s.At(26, 12).attr, 0x2F);  // focused: selected text; its shortcut 0x2E
    EXPECT_EQ(s.At(27, 12).attr, 0x2E);
    EXPECT_EQ(s.At(22, 12).attr, 0x70);  // the shadow colour at the left edge
    EXPECT_EQ(s.At(35, 12).attr, 0x2E);  // "Cancel"'s C is its shortcut
    EXPECT_EQ(s.At(36, 12).attr, 0x20);
}

struct BoxCase {
    const char* name;
    std::uint16_t options;
    const char* title;
    std::vector<std::pair<int, const char*>> labels;  // screen column, text on row 14
    std::uint16_t enterResult;
};

TEST_F(Dialogs, MessageBoxLayoutAndResult) {
    // The label columns follow from 10-wide buttons two cells apart, centred as a row in the
    // 40-wide box. OK and Cancel take 22 cells and start 9 cells in, at column 29; OK's text sits
    // 4 cells into its button, at 33, and Cancel's 2 cells into the next one, at 41 + 2 = 43.
    const BoxCase cases[] = {
        {"error with OK", mfError | mfOKButton, " Error ", {{39, "OK"}}, cmOK},
        {"warning with OK and Cancel", mfWarning | mfOKCancel, " Warning ", {{33, "OK"}, {43, "Cancel"}}, cmOK},
        {"confirm with Yes, No, Cancel", mfConfirmation | mfYesNoCancel, " Confirm ",
         {{26, "Yes"}, {39, "No"}, {49, "Cancel"}}, cmYes},
        {"information with OK", mfInformation | mfOKButton, " Information ", {{39, "OK"}}, cmOK},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        TakeSnapshot();
        Key(kbEnter);
        EXPECT_EQ(RunMessageBox("Text", c.options), c.enterResult);
        ASSERT_EQ(program().snapshots.size(), 1u);
        const TextScreen& s = program().snapshots[0].screen;
        const int titleLength = static_cast<int>(std::string_view(c.title).size());
        // The blanks around the title count towards its length: " Error " has 7 characters, so it
        // starts at 20 + 33 / 2 = 36.
        EXPECT_EQ(Text(s, 20 + (40 - titleLength) / 2, 8, titleLength), c.title);
        EXPECT_EQ(Text(s, 20, 8, 1), "╔");
        EXPECT_EQ(Text(s, 59, 16, 1), "╝");
        for (auto [column, label] : c.labels)
            EXPECT_EQ(Text(s, column, 14, static_cast<int>(std::string_view(label).size())), label);
    }
}

TEST_F(Dialogs, MessageBoxEscCancelsAndTabMovesToTheNextButton) {
    Start();
    Key(kbEsc);
    EXPECT_EQ(RunMessageBox("Text", mfConfirmation | mfYesNoCancel), cmCancel);
    Keys({kbTab, kbEnter});
    EXPECT_EQ(RunMessageBox("Text", mfConfirmation | mfYesNoCancel), cmNo);
}

TEST_F(Dialogs, MessageTextWrapsBreaksAndCentres) {
    Start();
    TakeSnapshot();
    // The literal is split after \x03 because a hex escape takes in all hex digits that follow,
    // and the c and e of "centred" are such digits.
    RunMessageBox("Words that do not fit on one line of thirty-five columns wrap.\r\n\x03" "centred", mfError | mfOKButton);
    ASSERT_EQ(program().snapshots.size(), 1u);
    const TextScreen& s = program().snapshots[0].screen;
    // The text area is 35 columns wide. The first line has 33 characters, and " of" would make it
    // 36.
    EXPECT_EQ(Text(s, 23, 10, 35), "Words that do not fit on one line  ");
    EXPECT_EQ(Text(s, 23, 11, 35), "of thirty-five columns wrap.       ");
    // Centred: (35 - 7) / 2 = 14 blanks on the left.
    EXPECT_EQ(Text(s, 23, 12, 35), "              centred              ");
}

// Quit while a dialog runs a dialog of its own: the inner one ends first, both as
// cancelled, and then the program's loop ends.
class NestingDialog : public TDialog {
public:
    // Keeps a reference, so the vector must outlive the dialog; here it belongs to the program.
    NestingDialog(std::vector<std::uint16_t>& results) : TDialog(TRect(5, 2, 45, 12), "Outer"), results_(results) {
        Insert(std::make_unique<TButton>(TRect(2, 6, 12, 8), "~O~pen", cmOther, bfNormal));
        SelectNext(false);
    }
    void HandleEvent(TEvent& event) override {
        TDialog::HandleEvent(event);
        if (event.what == evCommand && event.message.command == cmOther) {
            // The command is marked as handled before the inner modal loop starts.
            ClearEvent(event);
            TDialog inner(TRect(10, 4, 40, 12), "Inner");
            // The result is stored only when ExecView returns, so the inner result goes in before
            // the outer one.
            results_.push_back(TProgram::deskTop->ExecView(&inner));
        }
    }

private:
    std::vector<std::uint16_t>& results_;
};

class NestingProgram : public textui_testing::TestProgram {
public:
    void HandleEvent(TEvent& event) override {
        if (event.what == evKeyDown && event.keyDown.keyCode == kbF3) {
            ClearEvent(event);
            NestingDialog outer(results);
            results.push_back(deskTop->ExecView(&outer));
        }
        TestProgram::HandleEvent(event);
    }
    std::vector<std::uint16_t> results;
};

TEST_F(Dialogs, QuitEndsNestedModalViewsInnermostFirst) {
    auto& nesting = Start<NestingProgram>();
    // F3 opens the outer dialog and Alt+O the inner one; nothing is left to close either of them
    // but the quit.
    Keys({kbF3, AltLetter('O')});
    RunProgram();
    EXPECT_EQ(nesting.results, (std::vector<std::uint16_t>{cmCancel, cmCancel}));
    // The quit that ended both dialogs must still arrive at the program's own loop.
    EXPECT_EQ(program().commandsSeen.back(), cmQuit);
}

}  // namespace
