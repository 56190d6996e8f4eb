// Fatal graphics errors: back to text mode, the exact lines, Enter where awaited, exit code 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "display/graphics.h"
#include "display_fixture.h"
#include "graph/graph.h"
#include "platform/host.h"
#include "platform/keys.h"

namespace {

using namespace display;
using display_testing::DisplayTest;

// Shows the parent what the text screen holds at the exit, row by row.
void DumpTextScreen() {
    // Runs in the death test's child process as the fatal exit hook; what it writes to stderr is
    // the text EXPECT_EXIT matches. Four rows cover the longest message expected here.
    platform::Host& host = platform::TheHost();
    std::fprintf(stderr, "mode=%s\n",
                 host.Mode() == platform::VideoMode::Text ? "text" : "graphics");
    for (int row = 0; row < 4; ++row)
        std::fprintf(stderr, "row%d=<%s>\n", row, host.Screen().RowText(row).c_str());
    std::fflush(stderr);
}

// EXPECT_EXIT takes a regular expression, so literal brackets must be escaped: "OKNA[12]" becomes
// "OKNA\[12\]". Left bare, "[12]" would match a single 1 or 2.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::string("[]().*+?^$|\\{}").find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

// The rows the text screen must begin with, as a pattern over DumpTextScreen's output.
std::string Rows(std::initializer_list<std::string> rows) {
    // Rows({"A", ""}) gives "mode=text\nrow0=<A *>\nrow1=< *>\n". The " *" takes up trailing
    // blanks, so an empty entry demands a blank row. Rows after the last entry go unchecked, since
    // the pattern may match just part of the output.
    std::string pattern = "mode=text\n";
    int index = 0;
    for (const std::string& row : rows)
        pattern += "row" + std::to_string(index++) + "=<" + Escaped(row) + " *>\n";
    return pattern;
}

class FatalTest : public DisplayTest {
protected:
    FatalTest() {
        // In this style the child starts the test program anew and runs the test up to its death
        // statement, so this constructor sets up the hook and the marker there too.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        SetFatalExitHook(DumpTextScreen);
        // The marker tells a cleared screen from a kept one: a message that clears puts its own
        // text in row 0, while the radius error must leave the '#' standing.
        host().Screen().At(0, 0).ch = '#';  // what the desktop showed
    }
    ~FatalTest() override { SetFatalExitHook(nullptr); }
};

TEST_F(FatalTest, WindowTooSmallAfterEnter) {
    EXPECT_EXIT(
        {
            host().PushKey(platform::kbEsc);  // only Enter ends the wait
            host().PushKey(platform::kbEnter);
            DefineWindow(7, 1.2, 0, 1.5, 1);
        },
        testing::ExitedWithCode(1),
        Rows({"NAPAKA PRI VPISU VREDNOSTI ZA VELIKOST OKNA[7]",
              "NDC koordinate so v obmocju  [ 0 < ? < 1 ]", ""}));
    // Both corners lie within 0..1 and the height is 0.4, but the width is just 0.505 - 0.5 =
    // 0.005.
    EXPECT_EXIT(
        {
            host().PushKey(platform::kbEnter);
            DefineWindow(12, 0.5, 0.5, 0.505, 0.9);
        },
        testing::ExitedWithCode(1), Escaped("OKNA[12]"));
}

TEST_F(FatalTest, WorldTooSmallAfterEnter) {
    // The window is valid, so the error comes from Scale: the world is 0.4 wide, under the 0.5 the
    // message names, while its height of 10 is enough.
    EXPECT_EXIT(
        {
            host().PushKey(platform::kbEnter);
            DefineWindow(3, 0, 0, 1, 1);
            Scale(3, 0, 0, 0.4, 10);
        },
        testing::ExitedWithCode(1),
        Rows({"NAPAKA PRI VPISU DIMENZIJ PROBLEMA V SCALE[3]",
              "Dimenzije , ki se uporabjajo v dolocenem oknu so lahko ",
              "v obsegu    [ -32767 < ? < 32767 ]",
              "in  Xmin - Xmax > 0.5  ter  Ymin - Ymax > 0.5"}));
}

TEST_F(FatalTest, NoRadiusEndsWithoutClearingOrWaiting) {
    DefineWindow(3, 0, 0, 1, 1);
    Scale(3, 0, 0, 10, 10);
    SelectWindow(3);
    // Zero, a negative radius and a tiny positive one must all fail, so the check is not a plain
    // comparison with 0.
    const std::function<void()> calls[] = {
        [] { WorldCircle(5, 5, 0); },
        [] { WorldArc(5, 5, 0, 360, -1); },
        [] { WorldCircle(5, 5, 0.00009); },
    };
    for (const auto& call : calls) {
        // The message must start at the cursor, in row 2, with row 0 kept and row 1 blank. No key
        // is queued, so a wait for Enter would keep the child from ending.
        host().Screen().cursorRow = 2;
        EXPECT_EXIT(
            call(), testing::ExitedWithCode(1),
            "mode=text\nrow0=<# *>\nrow1=< *>\nrow2=<NAPAKA PRI PODAJI PARAMETROV ZA KROG *>");
    }
}

// Built on HeadlessTest, not DisplayTest, so that each test decides which driver files exist
// before it calls InitGraphics.
class StartupTest : public testing_support::HeadlessTest {
protected:
    StartupTest() {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        SetFatalExitHook(DumpTextScreen);
        InitDisplay();
    }
    // The hook and the environment belong to the whole process and would otherwise carry over into
    // the next test.
    ~StartupTest() override {
        SetFatalExitHook(nullptr);
        ::unsetenv("INICPATH");
        graph::CloseGraph();
    }
};

TEST_F(StartupTest, DriverFoundThroughInicpath) {
    display_testing::InstallDriverFiles("C:\\BGI");
    ::setenv("INICPATH", "C:\\BGI", 1);
    InitGraphics();
    EXPECT_EQ(host().Mode(), platform::VideoMode::Graphics);
    EXPECT_EQ(CurrentWindow(), 0);
}

TEST_F(StartupTest, DriverFoundInTheCurrentDirectoryDespiteAWrongInicpath) {
    display_testing::InstallDriverFiles("C:\\");
    ::setenv("INICPATH", "C:\\NIKJER", 1);
    InitGraphics();
    EXPECT_EQ(host().Mode(), platform::VideoMode::Graphics);
}

TEST_F(StartupTest, MissingDriverEndsWithThreeLines) {
    ::setenv("INICPATH", "C:\\NIKJER", 1);
    EXPECT_EXIT(InitGraphics(), testing::ExitedWithCode(1),
                Rows({"Napaka pri inicializaciji grafike ", "Poglej  path  do  *.BGI",
                      "Device driver file not found (EGAVGA.BGI)"}));
}

TEST_F(StartupTest, DamagedDriverEndsWithThreeLines) {
    // The file exists but holds six bytes that are no driver, so the third line differs from that
    // of a missing file.
    display_testing::WriteDosFile("C:\\EGAVGA.BGI", {'M', 'Z', 0, 1, 2, 3});
    EXPECT_EXIT(InitGraphics(), testing::ExitedWithCode(1),
                Rows({"Napaka pri inicializaciji grafike ", "Poglej  path  do  *.BGI",
                      "Invalid device driver file (EGAVGA.BGI)"}));
}

// In a window, which closes with the program, the message waits for any key or the close
// request, and a fourth line says so and what mends it; on the headless host the program
// ends at once, its key still queued.
TEST_F(StartupTest, AWindowKeepsTheMessageUntilAKeyOrTheCloseRequest) {
    ::setenv("INICPATH", "C:\\NIKJER", 1);
    // Replaces the constructor's hook. The extra line shows whether the wait took the queued
    // event: 0 after a window's wait, 1 when the program ended at once.
    SetFatalExitHook([] {
        DumpTextScreen();
        std::fprintf(stderr, "pending=%d\n", platform::TheHost().EventPending() ? 1 : 0);
    });
    platform::InputEvent quit;
    quit.type = platform::InputEvent::Type::Quit;
    const struct {
        bool window;
        platform::InputEvent event;
        const char* pending;
    } cases[] = {
        {false, platform::InputEvent::Key(platform::kbSpace), "pending=1"},
        {true, platform::InputEvent::Key(platform::kbSpace), "pending=0"},
        {true, quit, "pending=0"},
    };
    // Rows ends its pattern with a newline, so the pending text must follow directly after row 3.
    // Without a window that row must be blank.
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                host().screenClosesWithProgram = c.window;
                host().PushEvent(c.event);
                InitGraphics();
            },
            testing::ExitedWithCode(1),
            Rows({"Napaka pri inicializaciji grafike ", "Poglej  path  do  *.BGI",
                  "Device driver file not found (EGAVGA.BGI)",
                  c.window ? "Okno zapre katerakoli tipka; popravi INICPATH ali ga odstrani." : ""}) +
                c.pending)
            << c.window;
    }
}

// With INICPATH unset the fourth line gives other advice than in the test above, where the
// variable names a directory.
TEST_F(StartupTest, AWindowSaysHowToMendTheDefaultDriver) {
    ::unsetenv("INICPATH");
    EXPECT_EXIT(
        {
            host().screenClosesWithProgram = true;
            host().PushKey(platform::kbSpace);
            InitGraphics();
        },
        testing::ExitedWithCode(1),
        Rows({"Napaka pri inicializaciji grafike ", "Poglej  path  do  *.BGI",
              "Device driver file not found (EGAVGA.BGI)",
              "Okno zapre katerakoli tipka; ob novem zagonu program gonilnik obnovi."}));
}

TEST_F(StartupTest, HookRunsBeforeTheExit) {
    // No driver is installed, so InitGraphics fails, and "hooked" can reach stderr only if the
    // hook ran before the process ended.
    SetFatalExitHook([] { std::fprintf(stderr, "hooked\n"); });
    EXPECT_EXIT(InitGraphics(), testing::ExitedWithCode(1), "hooked");
}

}  // namespace
