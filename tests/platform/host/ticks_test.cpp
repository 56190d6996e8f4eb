#include <gtest/gtest.h>

#include "card/ticks.h"
#include "support/headless_fixture.h"

namespace {

TEST(TickCounters, WrapAtTheirLimits) {
    card::RunTicks = 65535;
    card::SetUptimeTicks(999'999'999);
    card::TickHandler();
    EXPECT_EQ(card::RunTicks, 0);
    EXPECT_EQ(card::ReadUptimeTicks(), 0u);
    card::TickHandler();
    EXPECT_EQ(card::RunTicks, 1);
    EXPECT_EQ(card::ReadUptimeTicks(), 1u);
}

class HostTicks : public testing_support::HeadlessTest {};

TEST_F(HostTicks, ArriveAtEighteenPointTwoPerSecondOfVirtualTime) {
    card::RunTicks = 0;
    host().SetTickHandler(card::TickHandler);
    host().Advance(1000);
    EXPECT_EQ(card::RunTicks, 18);  // the 19th tick falls at 1043.96 ms
    host().Advance(44);
    EXPECT_EQ(card::RunTicks, 19);
    host().Advance(60'000 - 1044);
    EXPECT_EQ(card::RunTicks, 1092);
    host().SetTickHandler(nullptr);
    host().Advance(1000);
    EXPECT_EQ(card::RunTicks, 1092);
}

TEST_F(HostTicks, AFruitlessKeyPollLetsTimePass) {
    card::RunTicks = 0;
    host().SetTickHandler(card::TickHandler);
    while (card::RunTicks < 5) ASSERT_FALSE(host().KeyPressed());
    EXPECT_GE(host().NowMs(), 274u);
    host().PushKey(platform::kbEnter);
    EXPECT_TRUE(host().KeyPressed());
    EXPECT_EQ(host().ReadKey(), platform::kbEnter);
    host().SetTickHandler(nullptr);
}

}  // namespace
