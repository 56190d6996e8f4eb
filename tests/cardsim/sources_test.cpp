/*
 * Tests the voltages that can feed the card's analog input: an exponential lag behind the D/A
 * output, periodic waves, and the wiring that chooses among the sources. The first tests construct
 * the lag and wave classes directly with explicit times; the later ones go through a card whose
 * mode words are already written. There the host clock moves time on, and a D/A write has to reach
 * the lag when it happens, not at the next read.
 */
#include "cardsim/sources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "support/headless_fixture.h"

namespace cardsim {
namespace {

using Source = AnalogWiring::Source;

TEST(LagVoltageTest, StepResponseFollowsTheExponential) {
    struct Case {
        double tau, seconds;
    };
    for (const Case c : {Case{1.0, 1.0}, Case{2.0, 1.0}, Case{0.1, 0.05}, Case{10.0, 30.0}, Case{0.5, 0.0}}) {
        // The lag begins at rest at 1000 ms, so the charge counts from the change at that moment:
        // with tau 1 s, one second later it has reached about 3.79 V of 6 V.
        LagVoltage lag(c.tau, 1000, 0.0, 0.0);
        lag.DacChanged(1000, 6.0);
        const auto ms = static_cast<std::uint32_t>(1000 + c.seconds * 1000);
        EXPECT_NEAR(lag.Volts(ms, 6.0), 6.0 * (1 - std::exp(-c.seconds / c.tau)), 1e-9)
            << "tau " << c.tau << " after " << c.seconds << " s";
    }
}

TEST(LagVoltageTest, HowOftenItIsReadChangesNothing) {
    LagVoltage often(1.5, 0, 2.0, 2.0), once(1.5, 0, 2.0, 2.0);
    often.DacChanged(100, 9.0);
    once.DacChanged(100, 9.0);
    for (std::uint32_t ms = 100; ms < 2000; ms += 7) often.Volts(ms, 9.0);
    // Decays over successive intervals multiply, so splitting the time among many reads may add
    // rounding error but no drift.
    EXPECT_NEAR(often.Volts(2000, 9.0), once.Volts(2000, 9.0), 1e-9);
}

TEST(LagVoltageTest, AnUnannouncedDacChangeCountsFromTheRead) {
    LagVoltage lag(1.0, 0, 0.0, 0.0);
    EXPECT_DOUBLE_EQ(lag.Volts(5000, 12.0), 0.0);
    EXPECT_NEAR(lag.Volts(6000, 12.0), 12.0 * (1 - std::exp(-1.0)), 1e-9);
    // Taking 5000 from 4000 in unsigned arithmetic would wrap to a huge elapsed time, and the lag
    // would look fully charged.
    EXPECT_DOUBLE_EQ(lag.Volts(4000, 12.0), 0.0);  // before the change: no time has passed
}

TEST(WaveVoltageTest, StartsLowPeaksAtHalfAPeriodAndRepeats) {
    struct Case {
        WaveShape shape;
        std::uint32_t ms;
        double volts;
    };
    // Period 4 s, fitted at 1000 ms, 0..12 V.
    const double sineAtEighth = 6.0 * (1 - std::cos(std::numbers::pi / 4));
    // Times are absolute: 9500 ms is 8500 ms after the start, two whole periods and 500 ms, so the
    // triangle is back at 3 V. A time before the start gives the lowest voltage.
    const Case cases[] = {
        {WaveShape::Sine, 1000, 0.0},         {WaveShape::Sine, 1500, sineAtEighth},
        {WaveShape::Sine, 2000, 6.0},         {WaveShape::Sine, 3000, 12.0},
        {WaveShape::Sine, 4000, 6.0},         {WaveShape::Sine, 5000, 0.0},
        {WaveShape::Triangle, 1000, 0.0},     {WaveShape::Triangle, 1500, 3.0},
        {WaveShape::Triangle, 3000, 12.0},    {WaveShape::Triangle, 4500, 3.0},
        {WaveShape::Triangle, 9500, 3.0},     {WaveShape::Triangle, 500, 0.0},
    };
    for (const Case& c : cases) {
        WaveVoltage wave(c.shape, 4.0, 1000);
        EXPECT_NEAR(wave.Volts(c.ms, 7.0), c.volts, 1e-9)
            << (c.shape == WaveShape::Sine ? "sine" : "triangle") << " at " << c.ms << " ms";
    }
    WaveVoltage narrow(WaveShape::Triangle, 2.0, 0, 2.0, 4.0);
    EXPECT_NEAR(narrow.Volts(500, 0.0), 3.0, 1e-9);
    EXPECT_NEAR(narrow.Volts(1000, 0.0), 4.0, 1e-9);
}

TEST(ClampedWiringTest, BringsVoltsAndTimesIntoRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        AnalogWiring in, out;
    };
    // NaN needs its own handling because range comparisons with it are false; it ends at the lower
    // bound, as a value below the range does.
    const Case cases[] = {
        {{Source::Manual, -1.0, 0.0, 0.1}, {Source::Manual, 0.0, kMinLagSeconds, kMinPeriodSeconds}},
        {{Source::Lag, 13.0, 11.0, 1e6}, {Source::Lag, 12.0, kMaxLagSeconds, kMaxPeriodSeconds}},
        {{Source::Sine, nan, nan, nan}, {Source::Sine, 0.0, kMinLagSeconds, kMinPeriodSeconds}},
        {{Source::Dac, 5.5, 2.5, 30.0}, {Source::Dac, 5.5, 2.5, 30.0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ClampedWiring(c.in), c.out);
}

// The card with its mode words written and the A/D wired as a test says.
class WiredCardTest : public testing_support::HeadlessTest {
protected:
    WiredCardTest() {
        card.Out(0x243, 0x80);
        card.Out(0x253, 0x99);
    }
    void Wire(Source source, double seconds = 1.0) {
        // Starts from the present wiring so that the manual voltage is kept; both times are set,
        // whichever the source uses.
        AnalogWiring wiring = card.Wiring();
        wiring.source = source;
        wiring.lagSeconds = wiring.periodSeconds = seconds;
        card.SetAnalogWiring(wiring);
    }
    SimulatedCard card;
};

TEST_F(WiredCardTest, DacSourceReadsTheDacByteBack) {
    Wire(Source::Dac);
    card.Out(0x251, 128);
    EXPECT_EQ(card.In(0x250), 128);
    card.Out(0x253, 0x99);  // a mode word clears the D/A latch
    EXPECT_EQ(card.In(0x250), 0);
}

TEST_F(WiredCardTest, LagFollowsEveryDacWriteAtItsTime) {
    Wire(Source::Lag, 1.0);
    card.Out(0x251, 255);
    host().Advance(1000);
    // No read comes between the two writes, so a lag that looked at the D/A only when read would
    // miss the charge altogether.
    card.Out(0x251, 0);
    host().Advance(1000);
    // Charged for one second towards 12 V, then discharged for one towards 0 V.
    const double expected = 12.0 * (1 - std::exp(-1.0)) * std::exp(-1.0);
    EXPECT_NEAR(card.AnalogVolts(), expected, 0.02);  // the ms the card passes are whole
    // About 2.79 V, which is step 59.3, so byte 59.
    EXPECT_EQ(card.In(0x250), VoltsToByte(expected));
}

TEST_F(WiredCardTest, SwitchingToALagStartsFromThePresentReading) {
    card.SetAnalogVolts(8.0);
    Wire(Source::Lag, 2.0);
    EXPECT_NEAR(card.AnalogVolts(), 8.0, 1e-9);
    host().Advance(2000);
    EXPECT_NEAR(card.AnalogVolts(), 8.0 * std::exp(-1.0), 0.01);  // the D/A is at 0 V
}

TEST_F(WiredCardTest, TheSameWiringAgainKeepsTheWavesPhase) {
    Wire(Source::Triangle, 4.0);
    host().Advance(1000);
    const double before = card.AnalogVolts();
    // A quarter of the 4 s period gives about 6 V, well away from the 0 V a restarted wave would
    // show.
    EXPECT_GT(before, 5.0);
    Wire(Source::Triangle, 4.0);
    EXPECT_DOUBLE_EQ(card.AnalogVolts(), before);
    Wire(Source::Triangle, 8.0);  // a new period starts the wave again
    EXPECT_DOUBLE_EQ(card.AnalogVolts(), 0.0);
}

TEST_F(WiredCardTest, ReadingTheInputForShowIsNoAccess) {
    Wire(Source::Sine, 2.0);
    card.ClearTrace();
    host().Advance(500);
    EXPECT_NEAR(card.AnalogVolts(), 6.0, 0.05);
    EXPECT_TRUE(card.Trace().empty());
}

TEST_F(WiredCardTest, AHandFittedSourceIsOtherAndAWiringReplacesIt) {
    card.SetVoltageSource(std::make_unique<ManualVoltage>(3.0));
    EXPECT_EQ(card.Wiring().source, Source::Other);
    Wire(Source::Other);
    // Asking for Other leaves the fitted source in place.
    EXPECT_DOUBLE_EQ(card.AnalogVolts(), 3.0);
    card.SetAnalogVolts(5.0);
    EXPECT_EQ(card.Wiring().source, Source::Manual);
    EXPECT_DOUBLE_EQ(card.AnalogVolts(), 5.0);
}

}  // namespace
}  // namespace cardsim
