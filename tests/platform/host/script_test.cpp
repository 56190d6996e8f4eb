#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/headless/script.h"
#include "support/headless_fixture.h"

namespace {
using platform::InputEvent;

TEST(Script, BadLinesAreReportedWithTheirNumber) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"F1\nF11", "line 2: unknown item: F11"},
        {"\"abc", "line 1: unterminated string"},
        {"\"€\"", "line 1: character not in code page 852"},
        {"# note\n\nclick 80 0", "line 3: cell out of the 80x25 screen: 80"},
        {"click 1 2 sideways", "line 1: unknown mouse button: sideways"},
        {"wait -5", "line 1: usage: wait MS (0 to 86400000)"},
        {"screen", "line 1: usage: screen PATH"},
        {"panel-click 5", "line 1: usage: panel-click X Y [left|right|middle]"},
        {"panel-drag 1 2 3", "line 1: usage: panel-drag X Y X Y [left|right|middle]"},
        {"panel-drag 1 2 3 -4", "line 1: panel pixel out of range"},
        {"panel-drag 1 2 3 4 sideways", "line 1: unknown mouse button: sideways"},
        {"panel-wheel 1 2 500", "line 1: usage: panel-wheel X Y STEPS"},
        {"F1\n\"a\\qb\"", "line 2: unknown escape \\q (only \\\" and \\\\)"},
        {"\"a\\\"", "line 1: unterminated string"},
    };
    for (const auto& [text, expected] : cases) {
        std::string error;
        EXPECT_FALSE(platform::ParseScript(text, &error)) << text;
        EXPECT_EQ(error, expected) << text;
    }
}

// A folder opens as a stream on Linux and reads as nothing: it must not pass for an
// empty script.
TEST(Script, AFolderOrAMissingFileIsNoScript) {
    const std::string folder = testing::TempDir();
    std::string error;
    EXPECT_FALSE(platform::ReadScriptFile(folder, &error));
    EXPECT_EQ(error, "cannot read " + folder + ": Is a directory");
    EXPECT_FALSE(platform::ReadScriptFile(folder + "/none.txt", &error));
    EXPECT_EQ(error, "cannot read " + folder + "/none.txt: No such file or directory");
}

TEST(Script, ItemsBecomeEvents) {
    std::string error;
    auto script = platform::ParseScript("Alt-X\n\"aČ \"\nShift-Up\nclick 3 4 right\nwait 250", &error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->items.size(), 5u);
    EXPECT_EQ(script->items[0].events[0].keyCode, 0x2D00);
    const auto& typed = script->items[1].events;
    ASSERT_EQ(typed.size(), 3u);
    EXPECT_EQ(typed[0].keyCode, 0x1E61);  // the A key's scan code with 'a'
    EXPECT_EQ(typed[1].keyCode, 0xAC);    // Č in code page 852
    EXPECT_EQ(typed[2].keyCode, 0x3920);
    EXPECT_EQ(script->items[2].events[0].shiftState, platform::kbLeftShift);
    const auto& click = script->items[3].events;
    ASSERT_EQ(click.size(), 2u);
    EXPECT_EQ(click[0].type, InputEvent::Type::MouseDown);
    EXPECT_EQ(click[0].buttons, platform::kMouseRight);
    EXPECT_EQ(click[0].column, 3);
    EXPECT_EQ(click[1].type, InputEvent::Type::MouseUp);
    EXPECT_EQ(script->items[4].ms, 250u);
}

TEST(Script, RegisteredVerbsCheckTheirArguments) {
    platform::RegisterScriptVerb("lamp", [](const std::vector<std::string>& args, bool) {
        return args.size() == 1 ? std::string() : std::string("usage: lamp ON|OFF");
    });
    std::string error;
    EXPECT_TRUE(platform::ParseScript("lamp ON", &error));
    EXPECT_FALSE(platform::ParseScript("lamp", &error));
    EXPECT_EQ(error, "line 1: usage: lamp ON|OFF");
}

class ScriptedHost : public testing_support::HeadlessTest {};

TEST_F(ScriptedHost, WaitsTakeVirtualTimeAndDumpsSeeTheScreenAtThatMoment) {
    const std::string dump = (driveC() / "screen.txt").string();
    auto script = platform::ParseScript("Enter\nwait 500\nscreen " + dump + "\nEsc", nullptr);
    ASSERT_TRUE(script);
    host().SetScript(*script);
    host().Screen().At(0, 0).ch = 'A';
    EXPECT_EQ(host().PollEvent()->keyCode, platform::kbEnter);
    host().Screen().At(0, 0).ch = 0xAC;
    EXPECT_FALSE(host().PollEvent());
    host().WaitForEvent(10'000);
    EXPECT_EQ(host().NowMs(), 500u);
    EXPECT_EQ(host().PollEvent()->keyCode, platform::kbEsc);
    std::ifstream in(dump);
    std::stringstream text;
    text << in.rdbuf();
    const std::string dumped = text.str();
    EXPECT_EQ(dumped.substr(0, 3), "Č ");
    EXPECT_EQ(std::count(dumped.begin(), dumped.end(), '\n'), 25);
    // Run out: Alt-X once, then Quit for as long as the program asks.
    EXPECT_EQ(host().PollEvent()->keyCode, platform::kbAltX);
    EXPECT_EQ(host().PollEvent()->type, InputEvent::Type::Quit);
}

// A menu box draws its highlighted item only after its first pass, which waits once: a dump
// taken right after the key that opened it shows it as a window does, highlight and all.
TEST_F(ScriptedHost, ADumpAfterAKeyShowsTheScreenOnceTheProgramWaits) {
    const std::string dump = (driveC() / "menu.txt").string();
    auto script = platform::ParseScript("Alt-D\nscreen " + dump + "\nEsc", nullptr);
    ASSERT_TRUE(script);
    host().SetScript(*script);
    EXPECT_EQ(host().PollEvent()->keyCode, platform::AltLetter('D'));
    host().Screen().At(0, 0).ch = 'B';  // the box
    EXPECT_FALSE(host().PollEvent());
    host().WaitForEvent(55);
    host().Screen().At(1, 0).ch = 'H';  // its highlight, after the first wait
    EXPECT_EQ(host().PollEvent()->keyCode, platform::kbEsc);
    std::ifstream in(dump);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.substr(0, 2), "BH");
}

// A running table reads its stop key only at the end of the row and shows its stop notice
// at the next tick: a dump right after the key shows that tick, not the end of the row.
TEST_F(ScriptedHost, ADumpAfterAKeyLeftQueuedShowsTheNextTick) {
    const std::string dump = (driveC() / "notice.txt").string();
    auto script = platform::ParseScript("Space\nscreen " + dump, nullptr);
    ASSERT_TRUE(script);
    host().SetScript(*script);
    static int ticks;
    ticks = 0;
    host().SetTickHandler([] { ++ticks; });
    ASSERT_TRUE(host().EventPending());  // the key, left in the queue
    for (int sleeps = 0; sleeps < 100 && ticks < 4; ++sleeps) {
        host().Screen().At(0, 0).ch = static_cast<std::uint8_t>('0' + ticks);
        host().SleepTicks(1);
    }
    EXPECT_EQ(host().PollEvent()->keyCode, platform::kbSpace);
    host().SetTickHandler(nullptr);
    std::ifstream in(dump);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.substr(0, 1), "1");
}

}  // namespace
