/*
 * Checks how a simulated 8255 answers reads and writes in basic input/output use. A parameterised
 * suite replays a list of writes on a fresh chip, then reads ports A, B and C against fixed pin
 * levels, so each case shows whether a bit came from a latch or from a pin. Two further tests
 * cover the control register and the bits the chip itself drives.
 */
#include "cardsim/ppi8255.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace cardsim {
namespace {

using Port = Ppi8255::Port;

// The writes run in list order, which matters because a mode word clears latches that were filled
// before it.
struct ChipCase {
    const char* name;
    std::vector<std::pair<Port, std::uint8_t>> writes;
    Ppi8255::Pins pins;
    std::uint8_t a, b, c;  // what reading each port gives
};

class ChipTest : public ::testing::TestWithParam<ChipCase> {};

TEST_P(ChipTest, ReadsLatchesOnOutputsAndPinsOnInputs) {
    const auto& param = GetParam();
    Ppi8255 chip;
    for (const auto& [port, value] : param.writes) chip.Write(port, value);
    EXPECT_EQ(chip.Read(Port::A, param.pins), param.a);
    EXPECT_EQ(chip.Read(Port::B, param.pins), param.b);
    EXPECT_EQ(chip.Read(Port::C, param.pins), param.c);
}

// Three different levels, so a read that mixes up ports shows; 0x56 also has unlike halves, so
// port C with its upper half as input and 0xFF latched reads 0x5F.
const Ppi8255::Pins kPins{0x12, 0x34, 0x56};

// A control byte with bit 7 set is a mode word; with bit 7 clear it sets or resets one bit of port
// C, bits 3 to 1 giving its number and bit 0 its new value. So 0x0F, 0x09 and 0x01 set bits 7, 4
// and 0, which makes 0x91.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChipTest,
    ::testing::Values(
        ChipCase{"ResetLeavesAllInputs", {{Port::A, 0xAA}, {Port::C, 0xFF}}, kPins,
                 0x12, 0x34, 0x56},
        ChipCase{"AllOutputsReadTheirLatches",
                 {{Port::Control, 0x80}, {Port::A, 0xA5}, {Port::B, 0x0F}, {Port::C, 0x0B}},
                 kPins, 0xA5, 0x0F, 0x0B},
        ChipCase{"ModeSetClearsTheLatches",
                 {{Port::Control, 0x80}, {Port::A, 0xA5}, {Port::B, 0x0F}, {Port::C, 0xFB},
                  {Port::Control, 0x80}},
                 kPins, 0x00, 0x00, 0x00},
        ChipCase{"WritingAnInputPortLeavesItsPins",
                 {{Port::Control, 0x99}, {Port::A, 0xFF}, {Port::C, 0x00}, {Port::B, 0x77}},
                 kPins, 0x12, 0x77, 0x56},
        ChipCase{"PortCHalvesFollowTheirOwnDirection",
                 {{Port::Control, 0x88}, {Port::C, 0xFF}}, kPins, 0x00, 0x00, 0x5F},
        ChipCase{"PortCLowerInputUpperOutput",
                 {{Port::Control, 0x81}, {Port::C, 0xA0}}, kPins, 0x00, 0x00, 0xA6},
        ChipCase{"BitSetOnPortC", {{Port::Control, 0x80}, {Port::Control, 0x0F},
                                   {Port::Control, 0x09}, {Port::Control, 0x01}},
                 kPins, 0x00, 0x00, 0x91},
        ChipCase{"BitResetOnPortCKeepsTheOtherBits",
                 {{Port::Control, 0x80}, {Port::C, 0xFF}, {Port::Control, 0x0E},
                  {Port::Control, 0x00}},
                 kPins, 0x00, 0x00, 0x7E},
        ChipCase{"BitSetResetKeepsTheMode",
                 {{Port::Control, 0x99}, {Port::B, 0x42}, {Port::Control, 0x0F}}, kPins,
                 0x12, 0x42, 0x56}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

TEST(Chip, ControlRegisterReadsAsAFloatingBus) {
    Ppi8255 chip;
    chip.Write(Port::Control, 0x80);
    EXPECT_EQ(chip.Read(Port::Control, kPins), 0xFF);
    EXPECT_EQ(chip.ControlWord(), 0x80);
}

TEST(Chip, DrivenShowsOnlyOutputBits) {
    Ppi8255 chip;
    chip.Write(Port::Control, 0x88);  // port C upper half input
    chip.Write(Port::C, 0xFF);
    EXPECT_EQ(chip.OutputMask(Port::C), 0x0F);
    EXPECT_EQ(chip.Driven(Port::C), 0x0F);
    EXPECT_EQ(chip.Driven(Port::A), 0x00);
}

}  // namespace
}  // namespace cardsim
