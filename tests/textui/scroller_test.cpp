#include <gtest/gtest.h>

#include "platform/headless/script.h"
#include "textui/scroller.h"
#include "textui_fixture.h"

using namespace textui;
using namespace platform;

namespace {

// Shows its delta in its top-left corner, so a redraw after scrolling can be seen.
class DeltaView : public TScroller {
public:
    using TScroller::TScroller;
    void Draw() override {
        TView::Draw();
        WriteStr(0, 0, std::to_string(delta.x) + "," + std::to_string(delta.y), 1);
    }
};

// A window at desktop (0, 0) of 40x12 with both standard bars taking keys, and a
// 38x10 scroller over 100x50.
class Scrolling : public textui_testing::ProgramTest {
protected:
    DeltaView* Open() {
        Start();
        auto* window = program().InsertWindow(std::make_unique<TWindow>(TRect(0, 0, 40, 12), "S", 1));
        vertical = window->StandardScrollBar(sbVertical | sbHandleKeyboard);
        horizontal = window->StandardScrollBar(sbHorizontal | sbHandleKeyboard);
        auto* scroller = window->Insert(std::make_unique<DeltaView>(TRect(1, 1, 39, 11), horizontal, vertical));
        scroller->SetLimit(100, 50);
        return scroller;
    }
    TScrollBar* vertical = nullptr;
    TScrollBar* horizontal = nullptr;
};

struct ScrollKeysCase {
    const char* name;
    std::vector<KeyCode> keys;
    TPoint delta;
};

TEST_F(Scrolling, BarsTakeTheKeysTheFocusedViewLeaves) {
    const ScrollKeysCase cases[] = {
        {"Down and Right by one", {kbDown, kbDown, kbRight}, {1, 2}},
        {"PgDn by a page less one line", {kbPgDn}, {0, 9}},
        {"Ctrl-PgDn to the end", {kbCtrlPgDn}, {0, 40}},
        {"never beyond the end", {kbCtrlPgDn, kbPgDn, kbDown}, {0, 40}},
        {"never before the start", {kbUp, kbPgUp, kbLeft}, {0, 0}},
        {"Ctrl-Right by a page less one column", {kbCtrlRight}, {37, 0}},
        {"End to the end", {kbEnd}, {62, 0}},
    };
    for (const ScrollKeysCase& c : cases) {
        SCOPED_TRACE(c.name);
        DeltaView* view = Open();
        for (KeyCode key : c.keys) Key(key);
        RunProgram();
        EXPECT_EQ(view->delta, c.delta);
        EXPECT_EQ(Text(1, 2, 6), (std::to_string(c.delta.x) + "," + std::to_string(c.delta.y) + "   ").substr(0, 6));
    }
}

TEST_F(Scrolling, ScrollToMovesTheBarsAndTheThumb) {
    DeltaView* view = Open();
    view->ScrollTo(0, 40);
    EXPECT_EQ(vertical->value, 40);
    // The thumb of the vertical bar (screen column 39, rows 2..11) sits at its far end.
    EXPECT_EQ(Text(39, 2, 1), "▲");
    EXPECT_EQ(Text(39, 10, 1), "■");
    EXPECT_EQ(Text(39, 11, 1), "▼");
    view->ScrollTo(0, 0);
    EXPECT_EQ(Text(39, 3, 1), "■");
}

TEST_F(Scrolling, MouseOnArrowsAndPageAreas) {
    DeltaView* view = Open();
    Click(39, 11);  // down arrow
    Click(39, 8);   // page area below the thumb
    Click(37, 12);  // right arrow of the horizontal bar
    RunProgram();
    EXPECT_EQ(view->delta, (TPoint{1, 10}));
}

TEST_F(Scrolling, AHeldArrowRepeatsAfterTheFirstDelay) {
    DeltaView* view = Open();
    Script script;
    ScriptItem press;
    press.events.push_back(InputEvent::Mouse(InputEvent::Type::MouseDown, 39, 11, kMouseLeft));
    ScriptItem hold;
    hold.kind = ScriptItem::Kind::Wait;
    hold.ms = 1000;
    ScriptItem release;
    release.events.push_back(InputEvent::Mouse(InputEvent::Type::MouseUp, 39, 11, 0));
    script.items = {press, hold, release};
    host().SetScript(script);
    program().Run();
    // One step at the press, then one per tick from the eighth tick on.
    EXPECT_GE(view->delta.y, 10);
    EXPECT_LE(view->delta.y, 13);
}

}  // namespace
