/*
 * Draws window frames straight onto the desktop and compares their border rows and colours with
 * the expected cells. No event loop runs: a test inserts a window, sets its state, has it drawn
 * and reads the screen at once. Windows are removed again after each case, because they all share
 * one program.
 */
#include <gtest/gtest.h>

#include "textui/window.h"
#include "textui_fixture.h"

using namespace textui;

namespace {

struct FrameCase {
    const char* name;
    int width;
    const char* title;
    int number;
    std::uint8_t flags;
    bool active;
    const char* top;
    const char* bottom;
};

class FrameDrawing : public textui_testing::ProgramTest {};

TEST_F(FrameDrawing, TopAndBottomLines) {
    constexpr std::uint8_t all = wfMove | wfGrow | wfClose | wfZoom;
    // In the 30-wide window the number sits at column 23 and the title may take 16 characters
    // between its blanks. The 19 letters from A to S therefore lose their first three, while the
    // 16 from A to P fit whole.
    const FrameCase cases[] = {
        {"active: double line, icons, number before the zoom icon", 30, "Test", 1, all, true,
         "╔═[■]═══════ Test ═════1═[↑]═╗", "╚═══════════════════════════─┘"},
        {"passive: single line, no icons", 30, "Test", 1, all, false,
         "┌─────────── Test ─────1─────┐", "└────────────────────────────┘"},
        {"a long title is cut to width-10 and the icons stay", 20, "ABCDEFGHIJKLMNOP", 0, all, true,
         "╔═[■]ABCDEFGHIJ[↑]═╗", "╚═════════════════─┘"},
        {"a title that would hide the number moves left and gives up its start", 30, "ABCDEFGHIJKLMNOPQRS", 1, all,
         true, "╔═[■] DEFGHIJKLMNOPQRS 1═[↑]═╗", "╚═══════════════════════════─┘"},
        {"one that just fits moves left only", 30, "ABCDEFGHIJKLMNOP", 1, all, true,
         "╔═[■] ABCDEFGHIJKLMNOP 1═[↑]═╗", "╚═══════════════════════════─┘"},
        {"without zoom icon the number sits at width-3", 24, "T", 3, wfMove | wfClose, true,
         "╔═[■]═════ T ════════3═╗", "╚══════════════════════╝"},
        {"numbers above 9 are not shown", 24, "T", 10, wfMove, true,
         "╔═════════ T ══════════╗", "╚══════════════════════╝"},
        {"no title, no blanks", 20, "", 0, wfMove, true,
         "╔══════════════════╗", "╚══════════════════╝"},
    };
    Start();
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* window = desk().Insert(std::make_unique<TWindow>(TRect(0, 0, c.width, 8), c.title, c.number));
        // Inserting the window has already drawn it with its default flags, so the frame is drawn
        // again below.
        window->flags = c.flags;
        // A second window in front makes the first one passive.
        TWindow* other = c.active ? nullptr : desk().Insert(std::make_unique<TWindow>(TRect(40, 10, 60, 18), "", 0));
        window->frame->DrawView();
        // Desktop row 0 is screen row 1, so a window 8 high ends at row 8.
        EXPECT_EQ(Text(0, 1, c.width), c.top);
        EXPECT_EQ(Text(0, 8, c.width), c.bottom);
        // Left in place, the second window would still be there for the next case.
        if (other) desk().Remove(other);
        desk().Remove(window);
    }
}

TEST_F(FrameDrawing, IconsUseTheIconColourAndZoomedWindowsShowTheRestoreIcon) {
    Start();
    auto* window = desk().Insert(std::make_unique<TWindow>(TRect(0, 0, 30, 8), "Test", 1));
    EXPECT_EQ(CellAt(2, 1).attr, 0x1F);  // bracket: active frame
    EXPECT_EQ(CellAt(3, 1).attr, 0x1A);  // the close mark: icons
    // The T of the title, which shares the frame's colour.
    EXPECT_EQ(CellAt(13, 1).attr, 0x1F);
    window->Zoom();
    // The icon starts 5 cells before the right edge: 80 - 5 = 75 when zoomed, 30 - 5 = 25 when
    // restored.
    EXPECT_EQ(Text(75, 1, 3), "[↕]");
    window->Zoom();
    EXPECT_EQ(Text(25, 1, 3), "[↑]");
}

}  // namespace
