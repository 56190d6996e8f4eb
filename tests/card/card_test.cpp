/*
 * Checks the card driver against a simulated card in virtual time, by the exact port accesses and
 * the milliseconds between them. Tests call the driver, then read the elapsed time and take the
 * recorded accesses, which also restarts the clock. The driver's delays, motor phases and run
 * ticks are globals that the fixture resets before each test, so a test may change them freely.
 * Other tests follow a value on to the widgets and graphs that display it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "card_fixture.h"
#include "display/graphics.h"

namespace card {
namespace {

using cardsim::PortAccess;

TEST_F(CardDriverTest, InitCardSetsBothModesAndSwitchesTheRelaysOff) {
    // These writes go straight to the simulated card, past the driver, so that InitCard finds
    // outputs and relays that are on.
    simulated.Out(0x243, 0x80);
    simulated.Out(0x240, 0xFF);
    simulated.Out(0x242, 0xF0);
    TakeAccesses();

    InitCard();
    // No access goes to 0x240 or 0x241, yet the outputs must end at 0, so the mode bytes have to
    // clear them. The relays get a write of their own.
    const std::vector<PortAccess> expected = {
        Out(0, 0x243, 0x80), Out(3, 0x253, 0x99), Out(6, 0x242, 0x0B)};
    EXPECT_EQ(TakeAccesses(), expected);
    EXPECT_EQ(simulated.Outputs(), 0);
    EXPECT_EQ(simulated.Relays(), 0);
}

struct OperationCase {
    const char* name;
    std::function<void()> operation;
    std::vector<PortAccess> accesses;  // times from the start of the operation
    std::uint32_t elapsedMs;
};

class OperationTest : public CardDriverTest,
                      public ::testing::WithParamInterface<OperationCase> {};

TEST_P(OperationTest, WritesTheseBytesWithSettleDelays) {
    simulated.SetInputs(0x5A);
    simulated.SetAnalogVolts(6.0);
    InitCard();
    // Drops InitCard's accesses and restarts the clock, so the times in each case count from the
    // operation.
    TakeAccesses();

    GetParam().operation();
    // Must come before TakeAccesses, which sets the elapsed time back to 0.
    EXPECT_EQ(Elapsed(), GetParam().elapsedMs);
    EXPECT_EQ(TakeAccesses(), GetParam().accesses);
}

// Each access is followed by a settle delay of 2 ms, so the two bytes of WriteOutputs take 4. The
// relay byte keeps the high four bits and has 0xB below them: 0x2F goes out as 0x2B. The analog
// input is 6 V of 12, or 127.5 of 255, and reads as 0x80. No steps or an unknown motor number give
// no access and no wait.
INSTANTIATE_TEST_SUITE_P(
    Operations, OperationTest,
    ::testing::Values(
        OperationCase{"ReadInputs", [] { EXPECT_EQ(ReadInputs(), 0x5A); }, {In(0, 0x252, 0x5A)}, 2},
        OperationCase{"ReadAnalog", [] { ReadAnalog(); }, {In(0, 0x250, 0x80)}, 2},
        OperationCase{"ReadAnalogPlot", [] { ReadAnalogPlot(); }, {In(0, 0x250, 0x80)}, 2},
        OperationCase{"WriteOutputsAll", [] { WriteOutputs(0xFFF); },
                      {Out(0, 0x240, 0xFF), Out(2, 0x241, 0x0F)}, 4},
        OperationCase{"WriteOutputsHighByteWhole", [] { WriteOutputs(0xA51C); },
                      {Out(0, 0x240, 0x1C), Out(2, 0x241, 0xA5)}, 4},
        OperationCase{"WriteLights", [] { WriteLights(0x0231); },
                      {Out(0, 0x240, 0x31), Out(2, 0x241, 0x02)}, 4},
        OperationCase{"WriteRelaysFirst", [] { WriteRelays(0x10); }, {Out(0, 0x242, 0x1B)}, 2},
        OperationCase{"WriteRelaysAll", [] { WriteRelays(0xF0); }, {Out(0, 0x242, 0xFB)}, 2},
        OperationCase{"WriteRelaysIgnoresLowBits", [] { WriteRelays(0x2F); },
                      {Out(0, 0x242, 0x2B)}, 2},
        OperationCase{"WriteAnalogZero", [] { WriteAnalog(0); }, {Out(0, 0x251, 0x00)}, 2},
        OperationCase{"WriteAnalogFullScale", [] { WriteAnalog(255); }, {Out(0, 0x251, 232)}, 2},
        OperationCase{"WriteAnalogClamped", [] { WriteAnalog(65535); }, {Out(0, 0x251, 0xFF)}, 2},
        OperationCase{"StepMotorNoSteps", [] { StepMotor(1, Direction::L, 0); }, {}, 0},
        OperationCase{"StepMotorUnknownMotor", [] { StepMotor(4, Direction::L, 3); }, {}, 0}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

TEST_F(CardDriverTest, AnalogBytesReadAsVolts) {
    InitCard();
    // The range ends at 12 V, so 20 V reads as 12. 3 V is 63.75 of 255 and becomes byte 64, which
    // reads back as about 3.01 V.
    const struct {
        double volts;
        double read;
    } cases[] = {{0.0, 0.0}, {12.0, 12.0}, {20.0, 12.0}, {3.0, 64 / 255.0 * 12}};
    for (const auto& c : cases) {
        simulated.SetAnalogVolts(c.volts);
        EXPECT_DOUBLE_EQ(ReadAnalog(), c.read) << c.volts;
        EXPECT_DOUBLE_EQ(ReadAnalogPlot(), c.read) << c.volts;
    }
}

TEST_F(CardDriverTest, DelaysComeFromTheDriverState) {
    SettleDelay = 5;
    StepDelay = 20;
    InitCard();  // its own fixed waits
    // Three writes with 3 ms after each, whatever SettleDelay holds.
    EXPECT_EQ(Elapsed(), 9u);
    TakeAccesses();

    WriteOutputs(0x0102);
    StepMotor(3, Direction::L, 2);
    // The two output bytes take 5 ms each, so the motor starts at 10. Its two steps take 20 ms
    // each and the call returns at 50, since the last step is waited for too.
    const std::vector<PortAccess> expected = {
        Out(0, 0x240, 0x02), Out(5, 0x241, 0x01), Out(10, 0x241, 0x00), Out(30, 0x241, 0x05)};
    EXPECT_EQ(Elapsed(), 50u);
    EXPECT_EQ(TakeAccesses(), expected);
}

TEST_F(CardDriverTest, WidgetsShowWhatWasReadOrWritten) {
    InitCard();
    WriteOutputs(0x0ABC);
    EXPECT_EQ(display::LastOutputsShown(), 0x0ABC);
    WriteRelays(0x50);
    // 0x50 has bits 4 and 6 set, which are relays 1 and 3.
    EXPECT_EQ(display::LastRelaysShown(), (display::RelayStates{1, 0, 1, 0}));
    simulated.SetAnalogVolts(12.0);
    ReadAnalog();
    EXPECT_EQ(display::LastMeterValue(CardWindow::Voltmeter), 12.0);
}

TEST_F(CardDriverTest, GraphPointsLieAtRunTicksSeconds) {
    InitCard();
    display::Scale(CardWindow::AnalogGraph, 0, 0, 40, 12);
    display::Scale(CardWindow::DacGraph, 0, 0, 40, 12);
    simulated.SetAnalogVolts(6.0);

    // Graph time is ticks divided by 18.2, so 182 ticks lie at 10 seconds.
    RunTicks = 182;
    const double volts = ReadAnalogPlot();
    const auto& analog = display::GetWorldWindow(CardWindow::AnalogGraph);
    EXPECT_DOUBLE_EQ(analog.PlotX, 10.0);
    EXPECT_DOUBLE_EQ(analog.PlotY, volts);

    // 548 ticks are about 30.1 seconds. The write also sets RunTicks back to 0, so the point must
    // be plotted before that happens.
    RunTicks = 548;
    WriteAnalog(255);
    const auto& dac = display::GetWorldWindow(CardWindow::DacGraph);
    EXPECT_NEAR(dac.PlotX, 30.1, 0.01);
    // The graph shows the calibrated byte 232, not the 255 asked for.
    EXPECT_DOUBLE_EQ(dac.PlotY, 12.0 * 232 / 255);
}

TEST_F(CardDriverTest, DacGraphStartsAgainPastThirtySeconds) {
    InitCard();
    // 547 is the last tick count that stays. The write does not advance the count itself: 1
    // remains 1.
    const struct {
        std::uint16_t before, after;
    } cases[] = {{0, 0}, {1, 1}, {547, 547}, {548, 0}, {65535, 0}};
    for (const auto& c : cases) {
        RunTicks = c.before;
        WriteAnalog(100);
        EXPECT_EQ(RunTicks, c.after) << c.before;
    }
}

TEST_F(CardDriverTest, ProgramStartStateHoldsRunTicksAtOne) {
    SettleDelay = 9;
    // Motors use entries 1 to 3 and entry 0 stays 0. Phase 9 is the all-off state before a motor's
    // first step.
    MotorPhase = {0, 3, 4, 5};
    RunTicks = 300;
    InitCardDriver();
    EXPECT_EQ(SettleDelay, 2);
    EXPECT_EQ(StepDelay, 100);
    EXPECT_EQ(MotorPhase, (std::array<std::uint8_t, 4>{0, 9, 9, 9}));
    EXPECT_EQ(RunTicks, 1);
}

}  // namespace
}  // namespace card
