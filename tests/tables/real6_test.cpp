/*
 * Checks the six-byte Real6 format and the decimal text around it: conversion from and to double,
 * rounding to the nearest value, parsing, and fixed-point output. The expected bytes fix the
 * layout, with the exponent first, then the fraction from its low byte up, and the sign in the top
 * bit of the last byte. Rounding is tested by two routes, from a double and directly from decimal
 * text, because going through a double can round twice. The last test joins the pieces in the
 * order an edited field needs: text, double, stored bytes, text again.
 */
#include "tables/real6.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <limits>

namespace tables {
namespace {

// Takes the bytes in storage order, so the exponent is the first argument and the sign sits in the
// last.
Real6 Bytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5) {
    return Real6{{b0, b1, b2, b3, b4, b5}};
}

TEST(Real6, ExactBitPatterns) {
    struct Case {
        double value;
        Real6 bytes;
    };
    // 12.5 is 1.5625 * 2^3. The exponent byte is 129 + 3 = 0x84, the leading 1 is not stored, and
    // .5625 * 128 = 72 = 0x48 fills the top fraction bits. A negative number sets 0x80 on top of
    // that, as -1.5 does with 0x40 + 0x80 = 0xC0.
    const Case cases[] = {
        {0.0, Bytes(0x00, 0, 0, 0, 0, 0)},
        {1.0, Bytes(0x81, 0, 0, 0, 0, 0)},
        {-1.0, Bytes(0x81, 0, 0, 0, 0, 0x80)},
        {0.5, Bytes(0x80, 0, 0, 0, 0, 0)},
        {12.0, Bytes(0x84, 0, 0, 0, 0, 0x40)},
        {12.5, Bytes(0x84, 0, 0, 0, 0, 0x48)},
        {-1.5, Bytes(0x81, 0, 0, 0, 0, 0xC0)},
        {kReal6Largest, Bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F)},
        {-kReal6Largest, Bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF)},
        {kReal6Smallest, Bytes(0x01, 0, 0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Both directions are compared exactly, which works because each of these doubles has an
        // exact Real6.
        EXPECT_EQ(DoubleToReal6(c.value), c.bytes);
        EXPECT_EQ(Real6ToDouble(c.bytes), c.value);
    }
}

TEST(Real6, NearestValueOfDecimals) {
    // Nearest Real6 of the exact decimal, worked out with rational arithmetic.
    struct Case {
        double value;
        Real6 bytes;
    };
    // 0.1 is 1.6 * 2^-4, hence the exponent 129 - 4 = 0x7D. The fraction .6 repeats as CCCC in
    // hex, and the cut-off part is more than half, so the lowest byte rounds up from CC to CD.
    const Case cases[] = {
        {1e-3, Bytes(0x77, 0x8D, 0x97, 0x6E, 0x12, 0x03)},
        {0.1, Bytes(0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C)},
        {99.9, Bytes(0x87, 0xCD, 0xCC, 0xCC, 0xCC, 0x47)},
        {2.2, Bytes(0x82, 0xCD, 0xCC, 0xCC, 0xCC, 0x0C)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Only this direction is checked: the stored value is near the double but not equal to it.
        EXPECT_EQ(DoubleToReal6(c.value), c.bytes);
    }
}

// The exact decimal of a double, with the digits `tail` put after its last one.
std::string ExactDecimalThen(double value, const std::string& tail) {
    char text[200];
    // Sixty decimals are enough to be exact for the values used here: 1 + 2^-40 ends at the
    // fortieth.
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 60).ptr;
    std::string decimal(text, end);
    // The padding zeros have to go, so that tail directly follows the last significant digit.
    decimal.erase(decimal.find_last_not_of('0') + 1);
    return decimal + tail;
}

// Decimals just beside a midpoint of Real6's grid are a whisker from it: their nearest
// double is the midpoint itself, which ties to the even neighbour, while the decimal
// lies on the other side.
TEST(Real6, NearestToTheDecimalTextItself) {
    const double step = std::ldexp(1.0, -39);  // between Real6 values in [1, 2)
    // The midpoint between 1 and 1 + step, plus 1e-62. A double cannot hold so small an excess, so
    // a conversion through double would see a tie and give 1 in place of 1 + step.
    const std::string aboveEvenTie = ExactDecimalThen(1 + step / 2, "0000000000000000000001");
    // The midpoint between the odd fraction 1 and the even fraction 2. As a tie it would go up to
    // 1 + 2 * step; made slightly smaller, it has to go down to 1 + step.
    std::string belowOddTie = ExactDecimalThen(1 + 1.5 * step, "");
    belowOddTie.back() = '4';  // the exact decimal ends in 5: now a whisker below
    belowOddTie += "99999999999999999999";
    struct Case {
        std::string text;
        double nearest;
    };
    const Case cases[] = {
        {aboveEvenTie, 1 + step},
        {"-" + aboveEvenTie, -(1 + step)},
        {belowOddTie, 1 + step},
        {ExactDecimalThen(1 + step / 2, ""), 1.0},          // a tie: to the even fraction
        {ExactDecimalThen(1 + 1.5 * step, ""), 1 + 2 * step},
        {"99.9", Real6ToDouble(DoubleToReal6(99.9))},
        {"0", 0.0},
        {"-0.0", 0.0},
        {" +2.5", 2.5},
        {"1" + std::string(50, '0'), kReal6Largest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(NearestReal6(c.text));
        EXPECT_EQ(Real6ToDouble(*NearestReal6(c.text)), c.nearest);
        // Comparing the bytes as well catches a negative zero, which compares equal to 0.0 as a
        // double.
        EXPECT_EQ(*NearestReal6(c.text), DoubleToReal6(c.nearest));
    }
    // Exponent notation is refused, and so is a point without digits.
    EXPECT_FALSE(NearestReal6("1e5"));
    EXPECT_FALSE(NearestReal6("."));
}

TEST(Real6, ExponentZeroIsZeroWhateverTheOtherBytes) {
    EXPECT_EQ(Real6ToDouble(Bytes(0, 0xFF, 0x12, 0x34, 0x56, 0xFF)), 0.0);
    // Needs signbit, because -0.0 == 0.0 holds and a plain comparison would miss the sign.
    EXPECT_FALSE(std::signbit(Real6ToDouble(Bytes(0, 0, 0, 0, 0, 0x80))));
}

TEST(Real6, RoundsToThirtyNineFractionBits) {
    const double ulp = std::ldexp(1.0, -39);  // of values in [1, 2)
    struct Case {
        double value;
        double expected;
    };
    // In 2 - ulp / 4 the fraction rounds up out of its 39 bits, so the result is the next power of
    // two with an empty fraction. Below kReal6Smallest the choice is between it and 0, with half
    // of it as the dividing line: 0.75 goes up and 0.25 goes to 0.
    const Case cases[] = {
        {1 + ulp / 4, 1},                    // below half: down
        {1 + ulp * 3 / 4, 1 + ulp},          // above half: up
        {1 + ulp / 2, 1},                    // tie, to the even fraction
        {1 + ulp * 3 / 2, 1 + 2 * ulp},      // tie, to the even fraction
        {2 - ulp / 4, 2},                    // rounding carries into the exponent
        {-(1 + ulp * 3 / 4), -(1 + ulp)},
        {kReal6Largest * 1.5, kReal6Largest},  // beyond range: the largest
        {-std::numeric_limits<double>::infinity(), -kReal6Largest},
        {std::numeric_limits<double>::infinity(), kReal6Largest},
        {kReal6Smallest * 0.75, kReal6Smallest},  // under the smallest: the nearer of it and 0
        {kReal6Smallest * 0.25, 0},
        {-kReal6Smallest * 0.75, -kReal6Smallest},
        {std::numeric_limits<double>::denorm_min(), 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {-0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Real6ToDouble(DoubleToReal6(c.value)), c.expected);
    }
    EXPECT_EQ(DoubleToReal6(-0.0), Real6{});
}

TEST(Real6, EveryExponentAndSignRoundTrips) {
    // Each value stays below bit 39, which is where the sign is added.
    const std::uint64_t fractions[] = {0, 1, 0x2AAAAAAAAA, 0x5555555555 & 0x7FFFFFFFFF, 0x7FFFFFFFFF};
    // Starts at 1 because exponent 0 means zero whatever the other bytes hold, so those patterns
    // would not come back unchanged.
    for (int exponent = 1; exponent <= 255; ++exponent)
        for (const std::uint64_t fraction : fractions)
            for (const std::uint64_t sign : {std::uint64_t{0}, std::uint64_t{1} << 39}) {
                // Forty bits, sign on top, split below into five bytes with the lowest first.
                const std::uint64_t word = fraction | sign;
                const Real6 real = Bytes(static_cast<std::uint8_t>(exponent), word & 0xFF, (word >> 8) & 0xFF,
                                         (word >> 16) & 0xFF, (word >> 24) & 0xFF, (word >> 32) & 0xFF);
                ASSERT_EQ(DoubleToReal6(Real6ToDouble(real)), real) << exponent << " " << fraction;
            }
}

TEST(Real6, FixedText) {
    struct Case {
        double value;
        // The width is a minimum: shorter text is padded on the left, while 100 with one decimal
        // takes five characters although the width is 4.
        int width, decimals;
        const char* text;
    };
    const Case cases[] = {
        {5, 4, 1, " 5.0"},   {-5, 4, 1, "-5.0"},    {12.5, 5, 1, " 12.5"}, {100, 4, 1, "100.0"},
        {7, 2, 0, " 7"},     {0, 4, 1, " 0.0"},     {73.5, 0, 1, "73.5"},  {0.26, 4, 1, " 0.3"},
        {1e36, 3, 0, "1000000000000000042420637374017961984"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals), c.text) << c.value;
}

TEST(Real6, ParseDecimal) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // An empty optional means refused. Spaces are accepted in front of the number but not after it
    // or behind the sign, and digits may be absent on one side of the point but not on both.
    const Case cases[] = {
        {" 73.5", 73.5}, {"12", 12}, {"  .0", 0}, {"-.5", -0.5}, {"-5.0", -5}, {"+3", 3}, {"5.", 5},
        {"007", 7},      {"", {}},   {"   ", {}}, {"-", {}},     {".", {}},    {"1.2.3", {}},
        {"1e5", {}},     {"12a", {}}, {" 5 ", {}}, {"- 5", {}},  {"--5", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.value) << '"' << c.text << '"';
}

TEST(Real6, TypedTextBecomesTheNearestValueAndShowsAgain) {
    struct Case {
        const char* typed;
        int width, decimals;
    };
    for (const Case c : {Case{" 0.1", 4, 1}, Case{"73.5", 4, 1}, Case{"99.9", 4, 1}, Case{"-9.9", 4, 1},
                         Case{"12", 2, 0}, Case{" 2.2", 4, 1}}) {
        SCOPED_TRACE(c.typed);
        const auto value = ParseDecimal(c.typed);
        ASSERT_TRUE(value);
        const Real6 stored = DoubleToReal6(*value);
        // The typed texts already have the padding of their width, so the comparison covers the
        // leading space too.
        EXPECT_EQ(FormatFixed(Real6ToDouble(stored), c.width, c.decimals), c.typed);
        // Nearest: no Real6 neighbour is closer to the typed value.
        const double ulp = std::ldexp(1.0, std::ilogb(*value) - 39);
        // Real6 values near 73.5 lie 2^(6 - 39) apart, and the nearest one can be at most half
        // that distance away.
        EXPECT_LE(std::fabs(Real6ToDouble(stored) - *value), ulp / 2);
    }
}

}  // namespace
}  // namespace tables
