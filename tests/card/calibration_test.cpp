/*
 * Pins the table of calibrated DAC bytes at its segment borders, then checks that WriteAnalog
 * sends those same bytes to the card.
 */
#include <gtest/gtest.h>

#include "card_fixture.h"

namespace card {
namespace {

// Values come in pairs around each multiple of 20 up to 240, and the byte drops at every such
// seam: 19 gives 34, but 20 gives 30. From 281 on the byte stays at 255.
TEST(DacCalibration, EverySeamAndTheEnds) {
    const struct {
        std::uint16_t value;
        std::uint8_t byte;
    } cases[] = {
        {0, 0},       {10, 18},     {19, 34},     {20, 30},     {39, 58},     {40, 56},
        {45, 63},     {59, 82},     {60, 78},     {79, 102},    {80, 92},     {99, 113},
        {100, 108},   {119, 128},   {120, 123},   {139, 143},   {140, 140},   {159, 159},
        {160, 158},   {179, 177},   {180, 174},   {199, 193},   {200, 190},   {219, 208},
        {220, 204},   {239, 222},   {240, 218},   {255, 232},   {280, 254},   {281, 255},
        {65535, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(CalibratedDac(c.value), c.byte) << c.value;
}

TEST_F(CardDriverTest, WriteAnalogSendsTheCalibratedByte) {
    InitCard();
    TakeAccesses();
    for (const std::uint16_t value : {std::uint16_t{19}, std::uint16_t{20}, std::uint16_t{239}, std::uint16_t{240}}) {
        WriteAnalog(value);
        EXPECT_EQ(simulated.DacByte(), CalibratedDac(value)) << value;
    }
}

}  // namespace
}  // namespace card
