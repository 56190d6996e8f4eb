/*
 * Compiles a small three-topic help source, writes it to a file, opens a help window on it and
 * runs that window with queued keys or clicks. What the viewer shows is then read back from the
 * first recorded pause, as characters or colour attributes at absolute screen positions. Input
 * therefore has to be queued before the run, and the recorded pauses cleared before a second run
 * in one test.
 */
#include "textui/helpview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_runner.h"
#include "helpc/helpcompiler.h"

namespace {

using namespace textui;
using platform::KeyCode;

// The standard colour palette with the help window's eight entries 64-71 appended.
class HelpApp : public textui_testing::PausingApp {
public:
    TPalette GetPalette() const override {
        // Static, so the bytes outlive the call. The last three, 0x30, 0x3E and 0x1E, are the
        // attributes the colour test looks for.
        static const std::string palette = std::string(PausingApp::GetPalette()) +
                                           "\x37\x3F\x3A\x13\x13\x30\x3E\x1E";
        return palette;
    }
};

constexpr std::string_view source =
    ".topic Uvod=0\n"
    "Glej {drugo stran:Druga} ali {tretjo:Tretja}.\n"
    " ohranjena vrstica\n"
    ".topic Druga=2\n"
    "Druga stran.\n"
    ".topic Tretja=9\n"
    "Nazaj na {uvod:Uvod}.\n";

// The window is centred on the 80 x 23 desktop below the menu line; the viewer sits two
// columns and one line inside it.
constexpr int windowLeft = 7, windowTop = 1 + 3;
constexpr int textLeft = windowLeft + 2, textTop = windowTop + 1;

class HelpWindowTest : public textui_testing::DialogTest {
protected:
    HelpWindowTest() {
        // Destroys the fixture's app first; assignment alone would build the new app while the old
        // one still existed.
        app.reset();
        app = std::make_unique<HelpApp>();
    }

    // Hands ownership down the chain: the stream to the help file, the help file to the window,
    // the window to the caller.
    std::unique_ptr<THelpWindow> Window(int context) {
        const auto compiled = helpc::CompileHelpSource(source, "T.TXT");
        {
            // The inner scope closes the written file before it is opened again for reading.
            TDosStream file("C:\\T.HLP", stCreate);
            helpc::WriteHelpFile(file, compiled.topics);
        }
        auto stream = std::make_unique<TDosStream>("C:\\T.HLP", stOpenRead);
        return std::make_unique<THelpWindow>(std::make_unique<THelpFile>(std::move(stream)), context);
    }
    std::string TextAt(int column, int row, std::size_t length) const {
        return PauseRow(0, row).substr(static_cast<std::size_t>(column), length);
    }
    std::uint8_t AttrAt(int column, int row) const { return app->pauses.at(0).At(column, row).attr; }
};

TEST_F(HelpWindowTest, ShowsTheTopicCentredUnderItsTitle) {
    auto window = Window(0);
    Run(*window);
    // Bounds count from the desktop, so the top is 3 here but screen row 4 in windowTop.
    EXPECT_EQ(window->GetBounds(), TRect(7, 3, 72, 19));
    EXPECT_NE(PauseRow(0, windowTop).find(std::string(" ") + std::string("Pomoč okno"_cp) + " "), std::string::npos);
    // The text has 28 characters; the two blanks after it show that no brace or topic name
    // follows.
    EXPECT_EQ(TextAt(textLeft, textTop, 30), "Glej drugo stran ali tretjo.  ");
    EXPECT_EQ(TextAt(textLeft, textTop + 1, 20), " ohranjena vrstica  ");
}

TEST_F(HelpWindowTest, MissingTopicSaysSo) {
    // Context 4 lies between the defined 2 and 9, so no topic matches.
    auto window = Window(4);
    Run(*window);
    EXPECT_EQ(TextAt(textLeft, textTop, 34), "No help available in this context.");
}

TEST_F(HelpWindowTest, CrossRefsInTheirColoursTheSelectedOneApart) {
    auto window = Window(0);
    Run(*window);
    // "Glej " takes 5 columns, "drugo stran" 11 and " ali " 5, which puts "tretjo" at 5 + 11 + 5 =
    // 21.
    const int first = textLeft + 5, second = textLeft + 21;
    EXPECT_EQ(AttrAt(textLeft, textTop), 0x30);        // text
    EXPECT_EQ(AttrAt(first, textTop), 0x1E);           // selected cross-reference
    EXPECT_EQ(AttrAt(first + 10, textTop), 0x1E);
    EXPECT_EQ(AttrAt(first + 11, textTop), 0x30);
    EXPECT_EQ(AttrAt(second, textTop), 0x3E);          // other cross-reference
    EXPECT_EQ(AttrAt(second + 6, textTop), 0x30);
}

struct FollowCase {
    const char* name;
    std::vector<KeyCode> keys;
    const char* firstLine;
};

TEST_F(HelpWindowTest, TabShiftTabAndEnterFollowCrossRefs) {
    using namespace platform;
    // In the fifth case Tab and Enter open Tretja, whose only reference leads the second Enter
    // back to Uvod.
    const FollowCase cases[] = {
        {"Enter follows the first", {kbEnter}, "Druga stran."},
        {"Tab selects the next", {kbTab, kbEnter}, "Nazaj na uvod."},
        {"Tab wraps to the first", {kbTab, kbTab, kbEnter}, "Druga stran."},
        {"Shift-Tab wraps to the last", {kbShiftTab, kbEnter}, "Nazaj na uvod."},
        {"a new topic starts at its first cross-reference", {kbTab, kbEnter, kbEnter}, "Glej drugo stran"},
        {"Enter without cross-references does nothing", {kbEnter, kbEnter}, "Druga stran."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // TextAt reads pause 0, which would otherwise still be the previous case's screen.
        app->pauses.clear();
        auto window = Window(0);
        for (KeyCode key : c.keys) host().PushKey(key);
        Run(*window);
        EXPECT_EQ(TextAt(textLeft, textTop, std::string(c.firstLine).size()), c.firstLine);
    }
}

TEST_F(HelpWindowTest, ClickSelectsDoubleClickFollows) {
    auto window = Window(0);
    // Column 22 is the second letter of "tretjo", which covers columns 21 to 26.
    Click(textLeft + 22, textTop);
    Run(*window);
    EXPECT_EQ(window->viewer->Selected(), 1);
    EXPECT_EQ(AttrAt(textLeft + 22, textTop), 0x1E);

    app->pauses.clear();
    Click(textLeft + 22, textTop, true);
    Run(*window);
    EXPECT_EQ(TextAt(textLeft, textTop, 14), "Nazaj na uvod.");
}

TEST_F(HelpWindowTest, EscEndsTheRun) {
    auto window = Window(0);
    host().PushKey(platform::kbEsc);
    EXPECT_EQ(Run(*window), cmCancel);
    // Esc is already waiting, so the run ends before a pause is recorded.
    EXPECT_TRUE(app->pauses.empty());
}

}  // namespace
