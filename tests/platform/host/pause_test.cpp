// A paused program: its ticks and its Delay stand still while the host's clock, the script
// and the input go on; a key resumes it and stays for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card/ticks.h"
#include "platform/headless/script.h"
#include "platform/keys.h"
#include "support/headless_fixture.h"

namespace {

class PausedProgram : public testing_support::HeadlessTest {};

TEST_F(PausedProgram, SeesNoTicksAndItsDelayGoesOnWhereItStoppedUntilAKey) {
    card::RunTicks = 0;
    host().SetTickHandler(card::TickHandler);
    host().Advance(1000);
    ASSERT_EQ(card::RunTicks, 18);

    std::string error;
    auto script = platform::ParseScript("wait 5000\nEnter\n", &error);
    ASSERT_TRUE(script) << error;
    host().SetScript(std::move(*script));
    host().PauseProgram();
    host().Delay(100);  // held for the script's 5 s, then 100 ms of the program's time

    EXPECT_FALSE(host().ProgramPaused()) << "the key resumed it";
    EXPECT_EQ(host().NowMs(), 6100u);
    EXPECT_EQ(host().ProgramMicros(), 1'100'000u);
    EXPECT_EQ(card::RunTicks, 20) << "the ticks of 1.1 s, as if there had been no pause";
    EXPECT_TRUE(host().KeyPressed()) << "the key is the program's";
    host().SetTickHandler(nullptr);
}

// The program is told a hold begins and ends, and whether a key that came during it ended
// it; a key already waiting when the hold began answers nothing and just lets it go on.
TEST_F(PausedProgram, SaysWhenItIsHeldAndWhetherAKeyDuringTheHoldEndedIt) {
    static std::vector<bool> notices;
    notices.clear();
    host().SetHoldNotice([](bool holding) { notices.push_back(holding); });
    struct Case {
        const char* name;
        bool keyBefore;      // queued before the pause
        const char* script;  // what the hold sees
        bool endedByKey;
        std::vector<bool> notices;
    };
    const Case cases[] = {
        {"a key during the hold", false, "wait 500\nEnter\n", true, {true, false}},
        {"a key waiting before it", true, "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        std::string error;
        auto script = platform::ParseScript(c.script, &error);
        ASSERT_TRUE(script) << error;
        host().SetScript(std::move(*script));
        if (c.keyBefore) host().PushKey(platform::kbEnter);
        host().PauseProgram();
        host().HoldWhilePaused();
        EXPECT_FALSE(host().ProgramPaused());
        EXPECT_EQ(host().TakePauseEndedByKey(), c.endedByKey);
        EXPECT_FALSE(host().TakePauseEndedByKey()) << "told once";
        EXPECT_EQ(notices, c.notices);
        EXPECT_TRUE(host().KeyPressed()) << "the key stays the program's";
        host().ReadKey();
    }
    host().SetHoldNotice(nullptr);
}

}  // namespace
