// A paused program: its ticks and its Delay stand still while the host's clock, the script
// and the input go on; a key resumes it and stays for it.
#include <gtest/gtest.h>

#include "card/ticks.h"
#include "platform/headless/script.h"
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

}  // namespace
