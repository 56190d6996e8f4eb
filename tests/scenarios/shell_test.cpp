#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "platform/png.h"
#include "scenarios/scenario.h"

namespace scenarios {
namespace {

using Shell = Scenario;

TEST_F(Shell, StartsWithTheMenusAndStatusLineAndEndsWithAltX) {
    auto result = Run("screen start.txt\nEnter\nscreen desk.txt\nAlt-X\n");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const auto start = ScreenLines("start.txt");
    ASSERT_EQ(start.size(), 25u);
    EXPECT_TRUE(Shows(start, "DRONVIK"));
    const auto desk = ScreenLines("desk.txt");
    ASSERT_EQ(desk.size(), 25u);
    EXPECT_EQ(desk[0].rfind("  Dronvik  Semafor  Meritve  Okno  Start program  Konec  ", 0), 0u) << desk[0];
    // "Alt-X Konec" does not fit on the line; its key still quits.
    EXPECT_EQ(desk[24].rfind(" F9 Pomoč  F8 Startanje programa  Alt-F3 Zapri in shrani programsko tabelo ", 0), 0u)
        << desk[24];
    EXPECT_FALSE(Shows(desk, "DRONVIK"));
    EXPECT_TRUE(std::filesystem::is_directory(DriveC() / "DRONVIK" / "MERITVE"));
}

// A shot right after the key that opens a menu shows its first item highlighted, as the
// window shows it a moment later.
TEST_F(Shell, AShotRightAfterAMenuKeyShowsTheHighlightedItem) {
    auto result = Run("Enter\nAlt-D\nshot menu.png\nEsc\n");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const platform::RgbImage shot = platform::ReadPng(Out("menu.png").string());
    ASSERT_EQ(shot.width, 640);
    // "Programska tabela" on row 2, green as the selected item is; its frame stays grey.
    EXPECT_EQ(shot.pixels[static_cast<std::size_t>((2 * 16 + 1) * 640 + 3 * 8)], platform::kDefaultPalette[2]);
    EXPECT_EQ(shot.pixels[static_cast<std::size_t>((3 * 16 + 1) * 640 + 3 * 8)], platform::kDefaultPalette[7]);
}

TEST_F(Shell, StartRefusesBeforeATableIsOpened) {
    auto result = Run("Enter\nF8\nscreen refused.txt\nEnter\nscreen after.txt\n");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const auto refused = ScreenLines("refused.txt");
    EXPECT_TRUE(Shows(refused, "Error"));
    EXPECT_TRUE(Shows(refused, "PRED ZAGONOM PROCESA, ODPRI"));
    EXPECT_FALSE(Shows(ScreenLines("after.txt"), "PRED ZAGONOM"));
}

TEST_F(Shell, AltSOpensSemaforNeverStartProgram) {
    auto result = Run("Enter\nAlt-S\nscreen menu.txt\nEsc\n");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const auto menu = ScreenLines("menu.txt");
    EXPECT_TRUE(Shows(menu, "Programska tabela semafor"));
    EXPECT_TRUE(Shows(menu, "Priključitev žarnic semaforja"));
    EXPECT_FALSE(Shows(menu, "Start programske tabele"));
}

// Each case ends with a screen that the same click with the left button would change.
TEST_F(Shell, RightAndMiddleClicksDoNothing) {
    const std::string openGeneral = "F1\n\"G.DAT\"\nEnter\n";
    const struct {
        const char* name;
        std::string before, click;
        const char* stillShown;  // what a left click would take away, or "" for nothing to see
        const char* notShown;    // what a left click would bring, or ""
    } cases[] = {
        {"menu bar", "", "click 3 0", "", "Programska tabela"},
        {"status line F8", "", "click 12 24", "", "PRED ZAGONOM"},
        {"status line Alt-F3", openGeneral, "click 40 24", "G.DAT", ""},
        {"item of an open menu", "Alt-S\n", "click 20 2", "Priključitev žarnic", "SEKVENCNA"},
        {"button of a dialog", "F10\n", "click 40 15", "SHEMA", ""},
        {"drag to a menu item", "", "drag 12 0 20 2", "", "SEKVENCNA"},
    };
    for (const auto& c : cases) {
        for (const char* button : {"right", "middle"}) {
            const std::string name = std::string(c.name) + ", " + button;
            std::filesystem::remove_all(DriveC() / "DRONVIK");
            auto result = Run("Enter\n" + c.before + c.click + " " + button + "\nscreen clicked.txt\n");
            EXPECT_EQ(result.exitCode, 0) << name << result.errors;
            const auto screen = ScreenLines("clicked.txt");
            if (*c.stillShown) {
                EXPECT_TRUE(Shows(screen, c.stillShown)) << name;
            }
            if (*c.notShown) {
                EXPECT_FALSE(Shows(screen, c.notShown)) << name;
            }
        }
    }
}

TEST_F(Shell, F10ShowsTheWiringOfTheLampsWithOrWithoutATable) {
    auto result = Run("Enter\nF10\nscreen wiring.txt\nEsc\nscreen after.txt\n");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const auto wiring = ScreenLines("wiring.txt");
    EXPECT_TRUE(Shows(wiring, " SHEMA PRIKLJUCITEV LUCI SEMAFORJA "));
    EXPECT_TRUE(Shows(wiring, "RDEČA  -> IZHOD 1                     RDEČA  -> IZHOD 2"));
    EXPECT_TRUE(Shows(wiring, "ZELENA -> IZHOD 9                     ZELENA -> IZHOD 10"));
    EXPECT_FALSE(Shows(ScreenLines("after.txt"), "SHEMA"));
}

TEST_F(Shell, BadScriptsStopBeforeTheRun) {
    auto result = Run("Enter\nF13\n");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.errors.find("line 2: unknown item: F13"), std::string::npos) << result.errors;
}

TEST_F(Shell, AnUnusableDriveIsOneLineAndNonZero) {
    auto result = Run("Enter\n", {"DRONVIK_C=/proc/version/C"});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
}

TEST_F(Shell, WithoutADisplayTheWindowRefusesInOneLine) {
    auto result = RunProgram("", {"DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
}

TEST_F(Shell, AMissingFontIsOneLineAndNonZero) {
    auto result = RunProgram("", {"DRONVIK_FONT=/nonexistent.psf"});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.errors.find("/nonexistent.psf"), std::string::npos) << result.errors;
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
}

TEST_F(Shell, TheRealCardWithoutItsPortsRefusesBeforeAnyWindow) {
    // As root on a PC the ports may open; everywhere else this is one line and no window.
    auto result = RunProgram("", {"DRONVIK_CARD=ports", "DISPLAY="});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
}

// A setting that names nothing the program knows is one line naming it, before any window.
TEST_F(Shell, ASettingWithAnUnknownValueIsRefused) {
    const std::pair<const char*, const char*> settings[] = {
        {"DRONVIK_ADAPTER=bogus", "dronvik: DRONVIK_ADAPTER must be vga or hercmono, not bogus\n"},
        {"DRONVIK_CARD=bogus", "dronvik: DRONVIK_CARD must be sim, ports, board or board:DEVICE, not bogus\n"},
    };
    for (const auto& [setting, message] : settings) {
        auto result = RunProgram("", {setting, "DISPLAY="});
        EXPECT_EQ(result.exitCode, 1) << setting;
        EXPECT_EQ(result.errors, message);
    }
}

// The signal goes to the program alone: a tool such as timeout also sends SIGCONT to its
// group, which a sanitizer's leak check at the exit does not survive.
TEST_F(Shell, ATerminationSignalEndsTheProgramAsTheQuitCommandDoes) {
    using namespace std::chrono_literals;
    auto program = Start("Enter\nscreen ready.txt\nwait 60000\n");
    ASSERT_TRUE(AwaitOut("ready.txt", 30s));
    program->Signal(SIGTERM);
    const auto result = program->Wait(30s);
    ASSERT_TRUE(result) << "the program did not end after the signal";
    EXPECT_EQ(result->exitCode, 0) << result->errors;
}

// The same items with time for the program to go idle after each one.
std::string Slowly(const std::string& items) {
    std::istringstream lines(items);
    std::string slow;
    for (std::string line; std::getline(lines, line);) slow += line + "\nwait 100\n";
    return slow;
}

// Keys typed ahead mean what they mean typed one by one: the end screen is the same.
TEST_F(Shell, KeysTypedAheadActAsTheSameKeysTypedSlowly) {
    const std::string openGeneral = "Enter\nF1\n\"G.DAT\"\nEnter\n";
    const struct {
        const char* name;
        std::string items;
    } cases[] = {
        {"Esc closes the wiring, Alt-F1 pages on", openGeneral + "F2\n\"T.DAT\"\nEnter\nEsc\nAlt-F1\n"},
        {"Enter confirms the wiring, Alt-F1 pages on", openGeneral + "F2\n\"T.DAT\"\nEnter\nEnter\nAlt-F1\n"},
        {"typing goes into the new table", openGeneral + "\"1.5\"\nDown\n"},
        {"F10 over two tables", openGeneral + "F2\n\"T.DAT\"\nEnter\nEsc\nF10\nEsc\nAlt-F1\nAlt-F1\n"},
        {"the menu after the wiring", openGeneral + "F2\n\"T.DAT\"\nEnter\nEsc\nAlt-O\n"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(DriveC() / "DRONVIK");
        ASSERT_EQ(Run(c.items + "screen fast.txt\n").exitCode, 0) << c.name;
        std::filesystem::remove_all(DriveC() / "DRONVIK");
        ASSERT_EQ(Run(Slowly(c.items) + "screen slow.txt\n").exitCode, 0) << c.name;
        EXPECT_EQ(ScreenLines("fast.txt"), ScreenLines("slow.txt")) << c.name;
    }
}

}  // namespace
}  // namespace scenarios
