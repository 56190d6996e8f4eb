/*
 * Exercises the simulated card through the port reads and writes a driver would make. Ports 0x240
 * to 0x243 belong to the first chip and 0x250 to 0x253 to the second, the last of each four taking
 * mode words. Outputs show only after those words, so tests that need them call SetModes() first.
 * Analog input is converted from a voltage source at the moment of reading, and the headless
 * host's clock supplies the time for sources and trace.
 */
#include "cardsim/simulatedcard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "support/headless_fixture.h"

namespace cardsim {
namespace {

using Direction = PortAccess::Direction;

class SimulatedCardTest : public testing_support::HeadlessTest {
protected:
    // The card as the driver leaves it after its mode words.
    void SetModes() {
        // 0x80 makes all ports of the first chip outputs. 0x99 leaves only port B of the second
        // chip, 0x251, as an output for the D/A byte; 0x250 and 0x252 become inputs.
        card.Out(0x243, 0x80);
        card.Out(0x253, 0x99);
    }
    SimulatedCard card;
};

TEST_F(SimulatedCardTest, InputSwitchesReadOnPortCOfTheSecondChip) {
    SetModes();
    card.SetInputs(0xA5);
    EXPECT_EQ(card.In(0x252), 0xA5);
    card.Out(0x252, 0x00);  // an input port: the switches win
    EXPECT_EQ(card.In(0x252), 0xA5);
}

TEST_F(SimulatedCardTest, OutputsRelaysMotorsAndDacShowTheLatches) {
    SetModes();
    card.Out(0x240, 0x59);
    card.Out(0x241, 0xF6);
    card.Out(0x242, 0xAB);
    card.Out(0x251, 0xFF);
    // Just the low four bits of 0xF6 join the outputs, as bits 8 to 11, giving 0x0659; each motor
    // takes four of those bits, lowest first. The relays are the upper half of 0xAB.
    EXPECT_EQ(card.Outputs(), 0x0659);
    EXPECT_EQ(card.MotorCoils(1), 0x09);
    EXPECT_EQ(card.MotorCoils(2), 0x05);
    EXPECT_EQ(card.MotorCoils(3), 0x06);
    EXPECT_EQ(card.MotorCoils(4), 0x00);
    EXPECT_EQ(card.Relays(), 0x0A);
    EXPECT_EQ(card.DacByte(), 0xFF);
    EXPECT_DOUBLE_EQ(card.DacVolts(), 12.0);
    EXPECT_EQ(card.In(0x240), 0x59);  // output ports read back their latches

    card.Out(0x243, 0x80);  // a mode word switches everything of that chip off
    EXPECT_EQ(card.Outputs(), 0);
    EXPECT_EQ(card.Relays(), 0);
    // The D/A latch belongs to the other chip, so it stays.
    EXPECT_EQ(card.DacByte(), 0xFF);
}

TEST_F(SimulatedCardTest, BeforeTheModeWordsNothingIsDriven) {
    card.Out(0x240, 0xFF);
    card.Out(0x251, 0x80);
    EXPECT_EQ(card.Outputs(), 0);
    EXPECT_EQ(card.DacByte(), 0);
    EXPECT_EQ(card.In(0x240), 0xFF);
}

TEST_F(SimulatedCardTest, PortsOffTheCardFloat) {
    SetModes();
    card.Out(0x244, 0x12);
    EXPECT_EQ(card.In(0x244), 0xFF);
    EXPECT_EQ(card.In(0x378), 0xFF);
    EXPECT_EQ(card.Outputs(), 0);
    // Two mode words, one write and two reads.
    EXPECT_EQ(card.Trace().size(), 5u);  // recorded all the same
}

TEST(VoltsToByte, SpansTwelveVoltsOverAByte) {
    struct Case {
        double volts;
        std::uint8_t byte;
    };
    // 6.0 V is step 127.5 and rounds up to 128; a hair under half a step rounds down to 0. Values
    // beyond the range end at 0 or 255, and NaN gives 0, since converting such a double straight
    // to a byte is undefined.
    const Case cases[] = {
        {0.0, 0},     {12.0, 255},  {6.0, 128},  {12.0 / 255, 1}, {0.5 * 12.0 / 255 - 1e-9, 0},
        {-3.0, 0},    {12.5, 255},  {1e300, 255}, {std::numeric_limits<double>::quiet_NaN(), 0},
        {-std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(VoltsToByte(c.volts), c.byte) << c.volts;
    // Every byte survives the trip through the driver's volts.
    for (int byte = 0; byte < 256; ++byte) EXPECT_EQ(VoltsToByte(byte / 255.0 * 12.0), byte);
}

TEST_F(SimulatedCardTest, AnalogInputConvertsTheSourceAtEachRead) {
    SetModes();
    card.SetAnalogVolts(3.0);
    // 3 / 12 * 255 is 63.75, rounded to 64.
    EXPECT_EQ(card.In(0x250), 64);
    card.Out(0x250, 0x00);  // an input port
    card.SetAnalogVolts(15.0);
    EXPECT_EQ(card.In(0x250), 255);
}

// A source that reads back the D/A output, half a second late.
class DelayedLoopback final : public VoltageSource {
public:
    double Volts(std::uint32_t ms, double dacVolts) override {
        if (ms < 500) return 0.0;
        return dacVolts;
    }
};

TEST_F(SimulatedCardTest, VoltageSourceIsAskedWithTimeAndDacOutput) {
    SetModes();
    card.SetVoltageSource(std::make_unique<DelayedLoopback>());
    card.Out(0x251, 200);
    EXPECT_EQ(card.In(0x250), 0);
    host().Advance(500);
    EXPECT_EQ(card.In(0x250), 200);
    card.SetVoltageSource(nullptr);  // keeps the source it has
    EXPECT_EQ(card.In(0x250), 200);
}

TEST_F(SimulatedCardTest, TraceRecordsEveryAccessWithItsTime) {
    SetModes();
    card.SetInputs(0x03);
    host().Advance(7);
    card.In(0x252);
    host().Advance(1234);
    card.Out(0x241, 0x0A);
    const std::vector<PortAccess> expected = {
        {0, Direction::Out, 0x243, 0x80},
        {0, Direction::Out, 0x253, 0x99},
        {7, Direction::In, 0x252, 0x03},
        {1241, Direction::Out, 0x241, 0x0A},
    };
    EXPECT_EQ(card.Trace(), expected);
    EXPECT_EQ(card.TraceCsv(), "0,out,0x243,0x80\n0,out,0x253,0x99\n7,in,0x252,0x03\n"
                               "1241,out,0x241,0x0A\n");
    card.ClearTrace();
    EXPECT_TRUE(card.Trace().empty());
}

TEST(TraceLine, PortsHaveThreeAndValuesTwoUpperCaseHexDigits) {
    EXPECT_EQ(FormatTraceLine({0, Direction::Out, 0x40, 0x0}), "0,out,0x040,0x00");
    // The largest 32-bit time is printed unsigned, in full.
    EXPECT_EQ(FormatTraceLine({4294967295u, Direction::In, 0x25F, 0xFF}),
              "4294967295,in,0x25F,0xFF");
}

TEST_F(SimulatedCardTest, WriteTraceCsvWritesTheFileOrSaysWhy) {
    SetModes();
    const auto path = driveC() / "trace.csv";
    EXPECT_EQ(card.WriteTraceCsv(path.string()), "");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), card.TraceCsv());

    const auto missing = (driveC() / "no such folder" / "trace.csv").string();
    // The folder is not created on the way; failure comes back as text, and an empty string means
    // success.
    EXPECT_EQ(card.WriteTraceCsv(missing), "cannot write " + missing);
}

TEST_F(SimulatedCardTest, TracingOffKeepsNothing) {
    SimulatedCard quiet(Tracing::Off);
    quiet.Out(0x243, 0x80);
    quiet.Out(0x240, 0x01);
    // Only the record is off: the latches still work.
    EXPECT_TRUE(quiet.Trace().empty());
    EXPECT_EQ(quiet.Outputs(), 0x01);
}

}  // namespace
}  // namespace cardsim
