/*
 * Drives windows through moving, resizing, zooming, closing, selecting, tiling and cascading, and
 * checks their frames and shadows. Most tests open windows, queue keys or mouse events on the
 * host, run the program until the queue is used up, and then compare bounds or the desktop's
 * order. States that exist only during a run are caught with snapshots. Window bounds are desktop
 * coordinates in an 80x23 area, while mouse positions and text checks are screen coordinates, one
 * row further down.
 */
#include <gtest/gtest.h>

#include "textui/window.h"
#include "textui_fixture.h"

using namespace textui;
using namespace platform;

namespace {

class Windows : public textui_testing::ProgramTest {
protected:
    // Needs a started program, which takes ownership of the window. Marks it tileable, since Tile
    // passes over windows without that flag; a test that wants such a window inserts it directly.
    TWindow* Open(const TRect& r, int number = 1, std::string_view title = "W") {
        auto* window = program().InsertWindow(std::make_unique<TWindow>(r, title, number));
        window->options |= ofTileable;
        return window;
    }
};

struct DragCase {
    const char* name;
    std::vector<std::pair<KeyCode, std::uint8_t>> keys;  // key, shift state
    TRect expected;
};

TEST_F(Windows, KeyboardMoveAndResize) {
    const std::uint8_t shift = kbLeftShift;
    // Each case starts from a 30x9 window at (10, 3). End and PgDn therefore stop at 80 - 30 = 50
    // and 23 - 9 = 14. In the last case 15 steps left and 4 up would give 15x5, but the size stops
    // at 16x6, so the far corner ends at (26, 9).
    const DragCase cases[] = {
        {"arrows move, Enter keeps", {{kbRight, 0}, {kbRight, 0}, {kbDown, 0}, {kbEnter, 0}}, {12, 4, 42, 13}},
        {"Esc puts the window back", {{kbRight, 0}, {kbDown, 0}, {kbEsc, 0}}, {10, 3, 40, 12}},
        {"Shift+arrows resize", {{kbRight, shift}, {kbDown, shift}, {kbEnter, 0}}, {10, 3, 41, 13}},
        {"Ctrl-Right moves by 8", {{kbCtrlRight, 0}, {kbEnter, 0}}, {18, 3, 48, 12}},
        {"Home and PgUp go to the limits", {{kbHome, 0}, {kbPgUp, 0}, {kbEnter, 0}}, {0, 0, 30, 9}},
        {"End and PgDn go to the other limits", {{kbEnd, 0}, {kbPgDn, 0}, {kbEnter, 0}}, {50, 14, 80, 23}},
        {"never above the desktop's top", {{kbUp, 0}, {kbUp, 0}, {kbUp, 0}, {kbUp, 0}, {kbEnter, 0}}, {10, 0, 40, 9}},
        {"never smaller than 16x6",
         {{kbLeft, shift}, {kbLeft, shift}, {kbLeft, shift}, {kbLeft, shift}, {kbLeft, shift}, {kbLeft, shift},
          {kbLeft, shift}, {kbLeft, shift}, {kbLeft, shift}, {kbLeft, shift}, {kbLeft, shift}, {kbLeft, shift},
          {kbLeft, shift}, {kbLeft, shift}, {kbLeft, shift}, {kbUp, shift}, {kbUp, shift}, {kbUp, shift},
          {kbUp, shift}, {kbEnter, 0}},
         {10, 3, 26, 9}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the previous case's program along with its windows, so no case inherits a moved
        // window.
        Start();
        TWindow* window = Open(TRect(10, 3, 40, 12));
        // Starts the keyboard move; the keys that follow steer it until Enter or Esc.
        Key(kbCtrlF5);
        for (auto [key, state] : c.keys) Key(key, state);
        RunProgram();
        EXPECT_EQ(window->GetBounds(), c.expected);
    }
}

TEST_F(Windows, QuitWhileMovingPutsTheWindowBackAndEndsTheProgram) {
    Start();
    TWindow* window = Open(TRect(10, 3, 40, 12));
    Keys({kbCtrlF5, kbRight, kbDown});
    // No Enter was queued, so the closing Quit arrives in the middle of the move and acts on the
    // bounds as Esc does.
    RunProgram();
    EXPECT_EQ(window->GetBounds(), TRect(10, 3, 40, 12));
    Mouse(Type::MouseDown, 20, 4);
    Mouse(Type::MouseMove, 25, 6);
    RunProgram();  // the button is never released
    // Unlike the keyboard move, an interrupted mouse drag keeps the last position reached: (10, 3)
    // moved by (5, 2).
    EXPECT_EQ(window->GetBounds(), TRect(15, 5, 45, 14));
}

TEST_F(Windows, WhileMovingTheFrameIsSingleLineInTheDraggingColour) {
    Start();
    Open(TRect(10, 3, 40, 12));
    Keys({kbCtrlF5, kbRight});
    // The program takes the snapshot and clears the key inside GetEvent, so the move in progress
    // is not disturbed by it.
    TakeSnapshot();
    Key(kbEnter);
    TakeSnapshot();
    RunProgram();
    ASSERT_EQ(program().snapshots.size(), 2u);
    // One step right puts the corner at desktop (11, 3), which is screen (11, 4). The second
    // snapshot looks at the same cell after Enter has ended the move.
    EXPECT_EQ(Text(program().snapshots[0].screen, 11, 4, 1), "┌");
    EXPECT_EQ(program().snapshots[0].screen.At(11, 4).attr, 0x1A);
    EXPECT_EQ(Text(program().snapshots[1].screen, 11, 4, 1), "╔");
}

TEST_F(Windows, MouseMovesResizesZoomsAndCloses) {
    Start();
    TWindow* window = Open(TRect(10, 3, 40, 12));
    // Drag the top line (screen row 4) by (5, 2).
    Mouse(Type::MouseDown, 20, 4);
    Mouse(Type::MouseMove, 25, 6);
    Mouse(Type::MouseUp, 25, 6, 0);
    RunProgram();
    EXPECT_EQ(window->GetBounds(), TRect(15, 5, 45, 14));
    // Drag the resize corner, now at screen (44, 14), by (5, 2).
    Mouse(Type::MouseDown, 44, 14);
    Mouse(Type::MouseMove, 49, 16);
    Mouse(Type::MouseUp, 49, 16, 0);
    RunProgram();
    EXPECT_EQ(window->GetBounds(), TRect(15, 5, 50, 16));
    Click(46, 6);  // zoom icon
    RunProgram();
    EXPECT_EQ(window->GetBounds(), TRect(0, 0, 80, 23));
    Click(3, 1);  // close icon of the zoomed window
    RunProgram();
    // It was the only window, so closing it leaves the desktop without a current view.
    EXPECT_EQ(desk().current, nullptr);
}

TEST_F(Windows, DoubleClickOnTheTopLineZooms) {
    Start();
    TWindow* window = Open(TRect(10, 3, 40, 12));
    // The same event is pushed twice, so both presses hit the same cell. The button is released
    // without moving in between, so the first click does not shift the window.
    auto down = InputEvent::Mouse(Type::MouseDown, 20, 4, kMouseLeft);
    host().PushEvent(down);
    Mouse(Type::MouseUp, 20, 4, 0);
    host().PushEvent(down);  // within the double-click time
    Mouse(Type::MouseUp, 20, 4, 0);
    RunProgram();
    EXPECT_EQ(window->GetBounds(), TRect(0, 0, 80, 23));
}

TEST_F(Windows, AltDigitSelectsTheWindowWithThatNumber) {
    Start();
    TWindow* first = Open(TRect(0, 0, 30, 10), 1);
    TWindow* second = Open(TRect(20, 5, 50, 15), 2);
    ASSERT_EQ(desk().current, second);
    Key(AltDigit(1));
    TakeSnapshot();
    Key(AltDigit(3));  // no such window: nothing changes
    RunProgram();
    EXPECT_EQ(desk().current, first);
    // Selecting by number also brings the window to the front, not just the focus to it.
    EXPECT_EQ(desk().First(), first);
    EXPECT_EQ(Text(program().snapshots[0].screen, 0, 1, 1), "╔");
}

TEST_F(Windows, AClickOnABackWindowBringsItToTheFront) {
    Start();
    TWindow* back = Open(TRect(0, 0, 30, 10), 1);
    TWindow* front = Open(TRect(20, 5, 50, 15), 2);
    // Screen (5, 5) is inside the back window only, as the front one starts at column 20.
    Click(5, 5);
    RunProgram();
    EXPECT_EQ(desk().current, back);
    EXPECT_EQ(desk().First(), back);
    // Column 49 is the right edge of the window 20..50; a single line marks a window that is not
    // active.
    EXPECT_EQ(Text(49, 8, 1), "│");  // the other one is now passive
    static_cast<void>(front);
}

TEST_F(Windows, NextSelectsTheBackmostAndPrevSendsTheCurrentToTheBack) {
    Start();
    TWindow* a = Open(TRect(0, 0, 30, 10), 1);
    TWindow* b = Open(TRect(5, 2, 35, 12), 2);
    TWindow* c = Open(TRect(10, 4, 40, 14), 3);
    ASSERT_EQ(desk().current, c);
    // Front to back the order is c, b, a. The first cmNext raises a (a, c, b), the second raises b
    // (b, a, c), and cmPrev puts b behind the others (a, c, b), leaving a current.
    Message(&desk(), evCommand, cmNext, nullptr);
    EXPECT_EQ(desk().current, a);
    Message(&desk(), evCommand, cmNext, nullptr);
    EXPECT_EQ(desk().current, b);
    Message(&desk(), evCommand, cmPrev, nullptr);
    EXPECT_EQ(desk().current, a);
    EXPECT_EQ(desk().Last()->PrevView(), b);  // b is now the back window, before the background
}

struct TileCase {
    int count;
    std::vector<TRect> places;  // in the order the windows were opened
};

TEST_F(Windows, TileArrangesVisibleTileableWindows) {
    // Heights that don't divide evenly put the spare rows lower down: 23 rows split as 11 and 12,
    // or as 7, 8 and 8. Four windows form two columns, filled top to bottom and then left to
    // right.
    const TileCase cases[] = {
        {1, {{0, 0, 80, 23}}},
        {2, {{0, 0, 80, 11}, {0, 11, 80, 23}}},
        {3, {{0, 0, 80, 7}, {0, 7, 80, 15}, {0, 15, 80, 23}}},
        {4, {{0, 0, 40, 11}, {0, 11, 40, 23}, {40, 0, 80, 11}, {40, 11, 80, 23}}},
    };
    for (const TileCase& c : cases) {
        SCOPED_TRACE(c.count);
        Start();
        std::vector<TWindow*> windows;
        for (int i = 0; i < c.count; ++i) windows.push_back(Open(TRect(i, i, i + 20, i + 8), i + 1));
        // One window is visible but not tileable, the other tileable but hidden. Both must keep
        // their bounds and take no share of the space.
        TWindow* fixed = program().InsertWindow(std::make_unique<TWindow>(TRect(2, 2, 22, 9), "fixed", 9));
        TWindow* hidden = Open(TRect(3, 3, 23, 10), 8);
        hidden->Hide();
        program().Tile();
        for (int i = 0; i < c.count; ++i) EXPECT_EQ(windows[static_cast<std::size_t>(i)]->GetBounds(), c.places[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(fixed->GetBounds(), TRect(2, 2, 22, 9));
        EXPECT_EQ(hidden->GetBounds(), TRect(3, 3, 23, 10));
    }
}

TEST_F(Windows, CascadeOffsetsEachWindowByOne) {
    Start();
    TWindow* back = Open(TRect(0, 0, 20, 8), 1);
    TWindow* front = Open(TRect(5, 5, 25, 13), 2);
    program().Cascade();
    EXPECT_EQ(back->GetBounds(), TRect(0, 0, 80, 23));
    // Only the top-left corner steps by one; the bottom-right stays at the desktop's corner, so
    // windows nearer the front are smaller.
    EXPECT_EQ(front->GetBounds(), TRect(1, 1, 80, 23));
}

TEST_F(Windows, ShadowDarkensWhatIsBehindTheWindow) {
    Start();
    Open(TRect(10, 3, 40, 12));
    // The window covers screen columns 10..39 and rows 4..12. Its shadow falls on columns 40 and
    // 41 and on row 13, starting one row down and two columns in, so (40, 4) and (11, 13) keep the
    // plain background attribute.
    EXPECT_EQ(CellAt(40, 5).attr, 0x08);  // right of the window, one row down
    EXPECT_EQ(CellAt(41, 12).attr, 0x08);
    EXPECT_EQ(CellAt(12, 13).attr, 0x08);  // below it, two columns in
    EXPECT_EQ(CellAt(11, 13).attr, 0x71);
    EXPECT_EQ(CellAt(40, 4).attr, 0x71);
    EXPECT_EQ(CellAt(40, 5).ch, 0xB0);  // the background shows through, darker
}

TEST_F(Windows, MonochromeHasNoShadows) {
    // The palette is static and outlives this program, so it is set before Start and put back
    // before the checks; otherwise later tests would start in monochrome. The cells checked were
    // already drawn when the window opened.
    TProgram::appPalette = apMonochrome;
    Start();
    Open(TRect(10, 3, 40, 12));
    TProgram::appPalette = apColor;
    EXPECT_EQ(CellAt(40, 5).attr, 0x70);
    EXPECT_EQ(CellAt(12, 13).attr, 0x70);
}

}  // namespace
