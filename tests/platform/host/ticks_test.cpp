#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "card/ticks.h"
#include "platform/headless/script.h"
#include "support/headless_fixture.h"

namespace {

// When tick n falls due, in microseconds from the handler's installation at 0.
std::uint64_t TickMicros(std::uint64_t n) { return n * platform::kTickNumerator / platform::kTickDenominator; }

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

// Many ticks at once leave both counters where as many single ticks would, wraps and all.
TEST(TickCounters, ManyAtOnceCountAsManySingleOnes) {
    for (const std::uint64_t ticks : {1ull, 600ull, 70'000ull, 999'999'999ull, 3'000'000'007ull}) {
        SCOPED_TRACE(ticks);
        card::RunTicks = 65'000;
        card::SetUptimeTicks(999'999'000);
        EXPECT_TRUE(card::ManyTicksHandler(ticks));
        EXPECT_EQ(card::RunTicks, static_cast<std::uint16_t>((65'000 + ticks) % 65'536));
        EXPECT_EQ(card::ReadUptimeTicks(), (999'999'000 + ticks) % card::kUptimeWrap);
    }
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

// A handler that notes the time it sees at each tick and, at one tick, does what a case
// asks of it.
struct TickLog {
    std::vector<std::uint64_t> seenAt;
    std::uint64_t actAt = 0;
    std::function<void()> act;
};
TickLog* tickLog = nullptr;
platform::Host* loggedHost = nullptr;

void LogTick() {
    tickLog->seenAt.push_back(loggedHost->NowMicros());
    if (tickLog->seenAt.size() == tickLog->actAt) tickLog->act();
}

class SleepTicks : public testing_support::HeadlessTest {
protected:
    SleepTicks() {
        tickLog = &log;
        loggedHost = &host();
        host().SetTickHandler(LogTick);
    }
    ~SleepTicks() override {
        host().SetTickHandler(nullptr);
        tickLog = nullptr;
    }
    // Every tick seen at its own time, the clock left at the last.
    void ExpectTicksSeenOnTime(std::uint64_t ticks) {
        ASSERT_EQ(log.seenAt.size(), ticks);
        for (std::uint64_t n = 1; n <= ticks; ++n) ASSERT_EQ(log.seenAt[n - 1], TickMicros(n)) << "tick " << n;
        EXPECT_EQ(host().NowMicros(), TickMicros(ticks));
    }
    TickLog log;
};

// A queued key makes WaitForEvent return at once; this sleep goes on, in virtual time
// through all the ticks asked for in one call.
TEST_F(SleepTicks, AVirtualClockGoesOnThroughEveryTickWhateverIsQueued) {
    host().PushKey(platform::kbEsc);
    host().SleepTicks(1000);
    ExpectTicksSeenOnTime(1000);
    EXPECT_TRUE(host().KeyPressed()) << "the key stays queued";
}

// What ends the sleep at the tick it happens, the clock standing there.
TEST_F(SleepTicks, EndsAtTheTickThatBringsSomethingForTheProgram) {
    struct Case {
        const char* what;
        std::function<void(platform::HeadlessHost&)> act;
    };
    const Case cases[] = {
        {"a key", [](platform::HeadlessHost& host) { host.PushKey(platform::kbEsc); }},
        {"a pause", [](platform::HeadlessHost& host) { host.PauseProgram(); }},
        {"a request to quit", [](platform::HeadlessHost&) { platform::Host::RequestQuit(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log = {{}, 30, [&] { c.act(host()); }};
        const std::uint64_t start = host().NowMicros();
        host().SetTickHandler(LogTick);
        host().SleepTicks(1000);
        ASSERT_EQ(log.seenAt.size(), 30u);
        EXPECT_EQ(host().NowMicros() - start, TickMicros(30));
        host().ResumeProgram();
        while (host().PollEvent()) {
        }
    }
}

TEST_F(SleepTicks, AScriptsWaitEndsItAtItsTime) {
    std::string error;
    auto script = platform::ParseScript("wait 1000\nEsc\n", &error);
    ASSERT_TRUE(script) << error;
    host().SetScript(*script);
    host().SleepTicks(1000);
    EXPECT_EQ(log.seenAt.size(), 18u);  // the 19th tick falls at 1043.96 ms
    EXPECT_EQ(host().NowMicros(), 1'000'000u);
}

// With a handler for many ticks, a long sleep is one step, which ends before the script's
// next item as the sleep tick by tick does.
TEST_F(HostTicks, ManyTicksPassInOneStepUpToTheScriptsNextItem) {
    struct Case {
        const char* script;  // none for nullptr
        std::uint32_t ticks;
        std::uint64_t endMicros;
    };
    const Case cases[] = {
        {nullptr, 999'999'999, TickMicros(999'999'999)},
        {"wait 1000\nEsc\n", 999'999'999, 1'000'000},  // the 19th tick falls at 1043.96 ms
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        std::string error;
        if (c.script) host().SetScript(*platform::ParseScript(c.script, &error));
        host().SetTickHandler(card::TickHandler, card::ManyTicksHandler);
        card::RunTicks = 0;
        card::SetUptimeTicks(0);
        const std::uint64_t start = host().NowMicros();
        host().SleepTicks(c.ticks);
        const std::uint64_t ticks = card::ReadUptimeTicks();
        EXPECT_EQ(host().NowMicros() - start, c.endMicros);
        EXPECT_TRUE(TickMicros(ticks) <= c.endMicros && TickMicros(ticks + 1) > c.endMicros) << ticks;
        EXPECT_EQ(card::RunTicks, static_cast<std::uint16_t>(ticks));
        host().SetTickHandler(nullptr);
    }
}

// A real clock is seen to pass: one tick a sleep, as ever.
TEST(SleepTicksInRealTime, EndsAtTheNextTick) {
    testing_support::HeadlessMachine machine(platform::HeadlessHost::Clock::Real);
    card::RunTicks = 0;
    machine.host().SetTickHandler(card::TickHandler);
    machine.host().PushKey(platform::kbEsc);
    machine.host().SleepTicks(1000);
    EXPECT_EQ(card::RunTicks, 1);
    machine.host().SetTickHandler(nullptr);
}

}  // namespace
