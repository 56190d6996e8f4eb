#include <gtest/gtest.h>

#include <fstream>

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

TEST_F(Shell, RightAndMiddleClicksDoNothing) {
    auto result = Run("Enter\nclick 3 0 right\nclick 3 0 middle\nscreen clicked.txt\n");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_FALSE(Shows(ScreenLines("clicked.txt"), "Programska tabela"));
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

TEST_F(Shell, ATerminationSignalEndsTheProgramAsTheQuitCommandDoes) {
    std::ofstream(ScriptFile()) << "Enter\nwait 60000\n";
    auto result = RunProgram("--headless --realtime --script '" + ScriptFile().string() + "' & sleep 2; kill -TERM $!; wait $!");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
}

}  // namespace
}  // namespace scenarios
