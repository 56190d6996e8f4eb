/*
 * Checks how views receive events, get clipped, place the text cursor and grow with their owner.
 * The routing tests hand events straight to a bare group and read the order of delivery from a log
 * shared by the probes. The other tests put views into program windows, and where keys matter they
 * are queued on the host before the program runs. View bounds are relative to the owner, while
 * text and cursor checks use screen cells, which lie one row below the desktop's own rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textui/window.h"
#include "textui_fixture.h"

using namespace textui;
using namespace platform;

namespace {

// Records the events it gets under its name; fills its extent with its letter.
class Probe : public TView {
public:
    // Keeps a reference to the log, so the vector must outlive the probe.
    Probe(const TRect& r, char aLetter, std::vector<std::string>& aLog, bool consume = false)
        : TView(r), letter(aLetter), log(aLog), consume_(consume) {
        eventMask |= evBroadcast;
    }
    void Draw() override {
        TDrawBuffer b;
        b.MoveChar(0, letter, 0x07, size.x);
        WriteLine(0, 0, size.x, size.y, b);
    }
    void HandleEvent(TEvent& event) override {
        if (event.what != evNothing) log.push_back(std::string(1, letter));
        // The letter is logged before the event is cleared, so a consuming probe still shows up.
        // Broadcasts are left intact even then.
        if (consume_ && event.what != evBroadcast) ClearEvent(event);
    }
    char letter;
    std::vector<std::string>& log;

private:
    bool consume_;
};

class Views : public textui_testing::ProgramTest {
protected:
    // The base destructor drops the program too, but it runs after log has been destroyed, which
    // would leave probes with a dangling reference.
    ~Views() override { Stop(); }  // the probes log until the program is gone
    std::vector<std::string> log;
};

TEST_F(Views, FocusedEventsGoPreProcessThenCurrentThenPostProcess) {
    Start();
    TGroup group(TRect(0, 0, 30, 10));
    auto* post = group.Insert(std::make_unique<Probe>(TRect(0, 0, 1, 1), 'c', log));
    post->options |= ofPostProcess;
    auto* focused = group.Insert(std::make_unique<Probe>(TRect(1, 0, 2, 1), 'b', log));
    focused->options |= ofSelectable;
    auto* pre = group.Insert(std::make_unique<Probe>(TRect(2, 0, 3, 1), 'a', log));
    pre->options |= ofPreProcess;
    focused->Select();
    TEvent key;
    key.what = evKeyDown;
    key.keyDown.keyCode = kbF2;
    group.HandleEvent(key);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));

    // A view that takes the event ends its journey.
    log.clear();
    // Inserted last, it lies in front of the other pre-process view and gets the key first, so "a"
    // is not logged either.
    auto* taker = group.Insert(std::make_unique<Probe>(TRect(3, 0, 4, 1), 'z', log, true));
    taker->options |= ofPreProcess;
    group.HandleEvent(key);
    EXPECT_EQ(log, (std::vector<std::string>{"z"}));
}

TEST_F(Views, MouseGoesToTheTopmostViewUnderItAndBroadcastsToAll) {
    Start();
    TGroup group(TRect(0, 0, 30, 10));
    group.options &= static_cast<std::uint16_t>(~ofSelectable);  // a click would only select it
    group.Insert(std::make_unique<Probe>(TRect(0, 0, 10, 5), 'a', log));
    group.Insert(std::make_unique<Probe>(TRect(5, 0, 15, 5), 'b', log));
    TEvent click;
    click.what = evMouseDown;
    // Column 7 lies in both probes (0..9 and 5..14), and the later one is in front. Column 2 lies
    // only in the first. The probes don't clear the event, so it can be sent again with a new
    // position.
    click.mouse.where = {7, 2};
    group.HandleEvent(click);
    click.mouse.where = {2, 2};
    group.HandleEvent(click);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
    log.clear();
    Message(&group, evBroadcast, cmCommandSetChanged, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
}

TEST_F(Views, DrawingIsClippedToTheOwnerAndToViewsInFront) {
    Start();
    auto* back = program().InsertWindow(std::make_unique<TWindow>(TRect(0, 0, 20, 8), "", 0));
    back->Insert(std::make_unique<Probe>(TRect(1, 1, 40, 7), 'x', log));  // wider than its window
    program().InsertWindow(std::make_unique<TWindow>(TRect(10, 3, 30, 10), "", 0));
    back->Redraw();
    // Screen row 3 is desktop row 2, still above the front window. The probe fills columns 1 to
    // 19, over the right frame too, and stops where the window ends.
    EXPECT_EQ(Text(0, 3, 21), "│xxxxxxxxxxxxxxxxxxx░");  // cut at the window's edge
    EXPECT_EQ(Text(0, 5, 12), "│xxxxxxxxx║ ");            // the front window covers the rest
}

class CursorView : public TView {
public:
    explicit CursorView(const TRect& r) : TView(r) { options |= ofSelectable; }
};

TEST_F(Views, TheFocusedViewPlacesTheCursorWhenItCanBeSeen) {
    Start();
    auto* window = program().InsertWindow(std::make_unique<TWindow>(TRect(10, 3, 40, 12), "", 0));
    auto* view = window->Insert(std::make_unique<CursorView>(TRect(1, 1, 29, 8)));
    view->ShowCursor();
    view->SetCursor(4, 2);
    TextScreen& screen = host().Screen();
    EXPECT_TRUE(screen.cursorVisible);
    // Column 15 is window 10 + view 1 + cursor 4; row 7 is desktop 1 + window 3 + view 1 + cursor
    // 2.
    EXPECT_EQ(screen.cursorColumn, 15);
    EXPECT_EQ(screen.cursorRow, 7);
    EXPECT_EQ(screen.cursorShape, CursorShape::Underline);
    view->BlockCursor();
    EXPECT_EQ(screen.cursorShape, CursorShape::Block);
    view->SetCursor(40, 2);  // outside the view
    EXPECT_FALSE(screen.cursorVisible);
    view->SetCursor(4, 2);
    // The new window takes the focus and also covers desktop cell (15, 6), where the cursor stood.
    program().InsertWindow(std::make_unique<TWindow>(TRect(0, 0, 30, 10), "", 0));
    Key(kbF2);
    RunProgram();  // an idle program keeps the cursor of the focused view placed
    EXPECT_FALSE(screen.cursorVisible);
}

// Records the key codes that reach it.
class KeyProbe : public TView {
public:
    explicit KeyProbe(const TRect& r) : TView(r) { options |= ofSelectable; }
    void HandleEvent(TEvent& event) override {
        if (event.what == evKeyDown) keys.push_back(event.keyDown.keyCode);
    }
    std::vector<KeyCode> keys;
};

TEST_F(Views, CtrlAndShiftWithInsOrDelGetTheirOwnCodes) {
    Start();
    auto* window = program().InsertWindow(std::make_unique<TWindow>(TRect(0, 0, 30, 10), "", 0));
    auto* probe = window->Insert(std::make_unique<KeyProbe>(TRect(1, 1, 29, 9)));
    Key(kbIns, kbCtrlShift);
    Key(kbIns, kbLeftShift);
    Key(kbDel, kbCtrlShift);
    Key(kbDel, kbRightShift);
    Key(kbDel);
    RunProgram();
    EXPECT_EQ(probe->keys, (std::vector<KeyCode>{kbCtrlIns, kbShiftIns, kbCtrlDel, kbShiftDel, kbDel}));
}

TEST_F(Views, GrowModesFollowTheOwner) {
    Start();
    auto* window = program().InsertWindow(std::make_unique<TWindow>(TRect(0, 0, 30, 10), "", 0));
    auto* stretch = window->Insert(std::make_unique<CursorView>(TRect(1, 1, 29, 9)));
    stretch->growMode = gfGrowHiX | gfGrowHiY;
    auto* bottom = window->Insert(std::make_unique<CursorView>(TRect(2, 9, 12, 10)));
    bottom->growMode = gfGrowLoY | gfGrowHiY;
    window->GrowTo(40, 15);
    // The owner grew by (10, 5). The first view moves only its right and bottom edges; the second
    // moves both its top and bottom, so it keeps its height and stays on the last row.
    EXPECT_EQ(stretch->GetBounds(), TRect(1, 1, 39, 14));
    EXPECT_EQ(bottom->GetBounds(), TRect(2, 14, 12, 15));
    window->GrowTo(5, 2);  // below the window's minimum
    EXPECT_EQ(window->size, (TPoint{16, 6}));
}

}  // namespace
