/*
 * Runs the whole application on a headless host and checks its palettes, its choice of palette by
 * display adapter, and the numbering of new windows. The host's key queue must hold an Enter
 * before an application is built, since a box opens during start-up. The palette and the desktop
 * are static members of TProgram, so tests reach them without going through the application
 * object.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/app.h"
#include "support/headless_fixture.h"

namespace {
using textui::TProgram;

class Application : public testing_support::HeadlessTest {
protected:
    Application() {
        host().PushKey(platform::kbEnter);  // the start-up box
        application = std::make_unique<app::CardProgrammerApp>();
    }
    ~Application() override {
        application.reset();
        // The palette choice is static and outlives the application, so it is put back for the
        // tests that follow.
        TProgram::appPalette = textui::apColor;
    }
    std::unique_ptr<app::CardProgrammerApp> application;
};

TEST_F(Application, PalettesAddTheHelpWindowsEightEntries) {
    struct Case {
        int palette;
        std::string_view first, helpWindow;
    } cases[] = {
        {textui::apColor, "\x71", "\x37\x3F\x3A\x13\x13\x30\x3E\x1E"},
        {textui::apBlackWhite, "\x70", "\x07\x0F\x07\x70\x70\x07\x0F\x70"},
        {textui::apMonochrome, "\x70", "\x07\x0F\x07\x70\x70\x07\x0F\x70"},
    };
    for (const auto& [palette, first, helpWindow] : cases) {
        TProgram::appPalette = palette;
        const auto entries = application->GetPalette();
        // 63 entries come before the help window's eight, which makes 71 and puts its first entry
        // at index 63.
        ASSERT_EQ(entries.size(), 71u) << palette;
        EXPECT_EQ(entries.substr(0, 1), first) << palette;
        EXPECT_EQ(entries.substr(63), helpWindow) << palette;
    }
}

class AdapterPalette : public testing_support::HeadlessTest {};

TEST_F(AdapterPalette, FollowsTheDisplayAdapter) {
    for (const auto& [adapter, palette] : {std::pair{"hercmono", textui::apMonochrome}, {"vga", textui::apColor}}) {
        ::setenv("DRONVIK_ADAPTER", adapter, 1);
        // Each pass builds a new application, and each one uses up a key.
        host().PushKey(platform::kbEnter);  // the start-up box
        app::CardProgrammerApp application;
        EXPECT_EQ(TProgram::appPalette, palette) << adapter;
    }
    ::unsetenv("DRONVIK_ADAPTER");
    TProgram::appPalette = textui::apColor;
}

TEST_F(Application, WindowNumbersFillTheLowestGap) {
    for (int number : {1, 3}) {
        auto window = std::make_unique<textui::TWindow>(textui::TRect(0, 0, 20, 10), "T", number);
        TProgram::deskTop->Insert(std::move(window));
    }
    EXPECT_EQ(app::LowestFreeWindowNumber(), 2);
    // With 2 taken as well, 1 to 3 are full and the next free number is 4.
    TProgram::deskTop->Insert(std::make_unique<textui::TWindow>(textui::TRect(0, 0, 20, 10), "T", 2));
    EXPECT_EQ(app::LowestFreeWindowNumber(), 4);
}

}  // namespace
