/*
 * Runs a small program with a menu bar and a status line, feeds it keys and clicks, and checks
 * which command comes out first. Keys reach the status line before the menu bar, and a key bound
 * in both therefore gives the status line's command. Input is queued before the program runs, and
 * a snapshot queued between keys captures the screen and help context at that point. A run in
 * which nothing was chosen shows cmQuit, the command that ends it.
 */
#include <gtest/gtest.h>

#include "textui/dialogs.h"
#include "textui/menus.h"
#include "textui/window.h"
#include "textui_fixture.h"

using namespace textui;
using namespace platform;

namespace {

constexpr std::uint16_t cmFind = 1000, cmRun = 1001;

// Two top-level entries share the letter S; the window entry's Tile has the key the
// status line uses for Close.
class MenuProgram : public textui_testing::TestProgram {
public:
    // The bar keeps the top row of the area it is given. The number after a title is the entry's
    // help context and the last one of an item its own; Tile has none. The key text is what the
    // box shows, while the code beside it is what triggers the item.
    std::unique_ptr<TMenuBar> InitMenuBar(TRect r) override {
        r.b.y = r.a.y + 1;
        return std::make_unique<TMenuBar>(
            r, NewMenu(NewSubMenu("~F~ile", 6,
                                  NewMenu(NewItem("~O~pen", "F3", kbF3, cmOpen, 1), NewLine(),
                                          NewItem("~S~ave", "F2", kbF2, cmSave, 3))),
                       NewSubMenu("~S~earch", 9, NewMenu(NewItem("~F~ind", "", 0, cmFind, 5))),
                       NewSubMenu("~W~indow", 0, NewMenu(NewItem("~T~ile", "Alt-F3", kbAltF3, cmTile))),
                       NewSubMenu("~S~tart", 0, NewMenu(NewItem("~R~un", "F8", kbF8, cmRun, 2)))));
    }
    std::unique_ptr<TStatusLine> InitStatusLine(TRect r) override {
        r.a.y = r.b.y - 1;
        // One definition covers the whole range of help contexts, so the same keys hold whatever
        // is highlighted.
        return std::make_unique<TStatusLine>(
            r, std::vector<TStatusDef>{NewStatusDef(0, 0xFFFF,
                                                    {NewStatusKey("~F9~ Help", kbF9, cmHelp),
                                                     NewStatusKey("~Alt-F3~ Close", kbAltF3, cmClose),
                                                     NewStatusKey("~Alt-X~ Exit", kbAltX, cmQuit)})});
    }
};

class Menus : public textui_testing::ProgramTest {
protected:
    MenuProgram& Program() { return Start<MenuProgram>(); }
    // The first command the program received; cmQuit when the keys chose none.
    std::uint16_t FirstCommand() {
        // Gives 0 when no command arrived at all, since front() must not be called on an empty
        // vector.
        return program().commandsSeen.empty() ? 0 : program().commandsSeen.front();
    }
};

struct KeysCase {
    const char* name;
    std::vector<KeyCode> keys;
    std::uint16_t command;
};

TEST_F(Menus, KeysChooseItems) {
    // Alt-S finds Search before Start as it comes first on the bar. Once File is open, a plain S
    // means its Save. F2 works with the Search box open although Save belongs to File, so item
    // keys are looked up in the whole menu.
    const KeysCase cases[] = {
        {"Alt+letter opens the entry, Enter takes the first item", {AltLetter('F'), kbEnter}, cmOpen},
        {"Down skips the separator", {AltLetter('F'), kbDown, kbEnter}, cmSave},
        {"Alt-S opens the first entry with S", {AltLetter('S'), kbEnter}, cmFind},
        {"Right moves to the next entry's box", {AltLetter('F'), kbRight, kbEnter}, cmFind},
        {"Left from the first entry wraps to the last", {AltLetter('F'), kbLeft, kbEnter}, cmRun},
        {"a hot letter inside the box chooses", {AltLetter('F'), 'S'}, cmSave},
        {"an item's key chooses it with the menus closed", {kbF2}, cmSave},
        {"and with a menu open", {AltLetter('S'), kbF2}, cmSave},
        {"Alt+letter of another entry switches boxes", {AltLetter('F'), AltLetter('S'), kbEnter}, cmFind},
        {"Esc leaves without a command", {AltLetter('F'), kbEsc}, cmQuit},
        {"F10 opens the menu bar at the first entry", {kbF10}, cmQuit},
    };
    for (const KeysCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new program for each case, so that commandsSeen starts empty.
        Program();
        for (KeyCode key : c.keys) Key(key);
        RunProgram();
        EXPECT_EQ(FirstCommand(), c.command);
    }
}

TEST_F(Menus, StatusLineKeysComeBeforeTheMenuBar) {
    Program();
    // Close needs a window to act on; with Tile the window would still be there afterwards.
    program().InsertWindow(std::make_unique<TWindow>(TRect(0, 0, 30, 10), "W", 1));
    Key(kbAltF3);
    RunProgram();
    EXPECT_EQ(FirstCommand(), cmClose);
    EXPECT_EQ(desk().current, nullptr);  // the window was closed, nothing tiled
}

TEST_F(Menus, StatusLineKeysWorkWhileADialogRunsButMenuKeysDoNot) {
    Program();
    TDialog dialog(TRect(10, 5, 40, 15), "D");
    // F2 belongs to the menu bar alone and gives nothing here, so cmHelp from F9 on the status
    // line is the first command seen.
    Keys({kbF2, kbF9});
    QuitAfterInput();
    EXPECT_EQ(desk().ExecView(&dialog), cmCancel);
    ASSERT_FALSE(program().commandsSeen.empty());
    EXPECT_EQ(program().commandsSeen.front(), cmHelp);
}

TEST_F(Menus, DisabledCommandsCannotBeChosenAndLookDisabled) {
    Program();
    // A static call that is not tied to this program, which is why the test enables the command
    // again at the end.
    TView::DisableCommand(cmSave);
    Keys({AltLetter('F'), kbDown});
    TakeSnapshot();
    // Esc closes the menu, so F2 is tried with the menus closed too.
    Keys({kbEnter, kbEsc, kbF2});  // Enter on it does nothing; nor does its key
    RunProgram();
    EXPECT_EQ(FirstCommand(), cmQuit);
    ASSERT_EQ(program().snapshots.size(), 1u);
    const TextScreen& open = program().snapshots[0].screen;
    // Row 0 is the bar, row 1 the box's frame, then Open, the separator and Save in row 4.
    EXPECT_EQ(Text(open, 3, 4, 4), "Save");
    EXPECT_EQ(open.At(3, 4).attr, 0x28);  // selected and disabled: A6
    TView::EnableCommand(cmSave);
}

struct HelpCase {
    const char* name;
    std::vector<KeyCode> keys;
    std::uint16_t helpCtx;
};

TEST_F(Menus, HelpContextFollowsTheHighlightedItem) {
    // The item's own context goes before its entry's: File has 6, but its first item gives 1. Tile
    // and its entry both have 0, which leaves no context.
    const HelpCase cases[] = {
        {"menus closed", {}, hcNoContext},
        {"first item of File", {AltLetter('F')}, 1},
        {"second item of File", {AltLetter('F'), kbDown}, 3},
        {"Search's item", {AltLetter('S')}, 5},
        {"an item without context falls back to its entry", {AltLetter('W')}, hcNoContext},
        {"Start's item", {AltLetter('F'), kbLeft}, 2},
    };
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(c.name);
        Program();
        for (KeyCode key : c.keys) Key(key);
        // Queued after the keys, so the picture is taken while the menu is still open.
        TakeSnapshot();
        RunProgram();
        ASSERT_EQ(program().snapshots.size(), 1u);
        EXPECT_EQ(program().snapshots[0].helpCtx, c.helpCtx);
    }
}

TEST_F(Menus, MouseChoosesFromBarAndBox) {
    Program();
    Click(24, 0);  // "Start" on the bar
    TakeSnapshot();
    // Row 1 is the frame, so the item is in row 2. The snapshot comes before this click because
    // choosing closes the box.
    Click(26, 2);  // its box's only item
    RunProgram();
    ASSERT_EQ(program().snapshots.size(), 1u);
    // The width counts screen cells; the line characters take several bytes each in the expected
    // string.
    EXPECT_EQ(Text(program().snapshots[0].screen, 22, 1, 13), " ┌─────────┐ ");
    EXPECT_EQ(Text(program().snapshots[0].screen, 22, 2, 13), " │ Run  F8 │ ");
    EXPECT_EQ(FirstCommand(), cmRun);
}

TEST_F(Menus, AClickOnAnEmptyMenuBarChoosesNothing) {
    Start<textui_testing::TestProgram>();
    Click(5, 0);
    Click(5, 0);
    RunProgram();
    for (std::uint16_t command : program().commandsSeen)
        EXPECT_TRUE(command == cmCancel || command == cmQuit) << command;
}

TEST_F(Menus, MouseOnAStatusLineItemGivesItsCommand) {
    Program();
    Click(25, 24);  // "Alt-X Exit"
    Key(kbF2);      // never reached: the program has quit
    QuitAfterInput();
    program().Run();
    EXPECT_EQ(FirstCommand(), cmQuit);
    // F2 is still waiting, so the click itself ended the program. The command alone could not show
    // this, as the end of the input gives cmQuit as well.
    EXPECT_TRUE(host().EventPending());
}

// Right and middle buttons reach the views; filtering them is the program's choice.
class MouseProbe : public TView {
public:
    using TView::TView;
    void HandleEvent(TEvent& event) override {
        // Recorded before the base class sees the event, so nothing it does there can change what
        // is stored.
        if (event.what == evMouseDown) buttons.push_back(event.mouse.buttons);
        TView::HandleEvent(event);
    }
    std::vector<std::uint8_t> buttons;
};

TEST_F(Menus, EveryMouseButtonReachesTheViewUnderTheMouse) {
    Program();
    auto* window = program().InsertWindow(std::make_unique<TWindow>(TRect(0, 0, 30, 10), "W", 1));
    // The probe fills the inside of the window. Screen row 4 is desktop row 3, so the clicks at
    // (5,4) fall on it.
    auto* probe = window->Insert(std::make_unique<MouseProbe>(TRect(1, 1, 29, 9)));
    Click(5, 4, kMouseRight);
    Click(5, 4, kMouseMiddle);
    Click(5, 4, kMouseLeft);
    RunProgram();
    EXPECT_EQ(probe->buttons, (std::vector<std::uint8_t>{mbRightButton, mbMiddleButton, mbLeftButton}));
}

}  // namespace
