#pragma once
// The 6-byte real of numeric row fields, least significant byte first:
// byte 0 the exponent e (0 means 0.0), bytes 1..5 a 40-bit word whose bits 0..38 are the
// fraction f and bit 39 the sign. Value = (-1)^sign * (1 + f / 2^39) * 2^(e - 129).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tables {

struct Real6 {
    std::array<std::uint8_t, 6> bytes{};
    friend bool operator==(const Real6&, const Real6&) = default;
};

// Every bit pattern is a number; a double holds each one exactly.
double Real6ToDouble(const Real6& real);
// The nearest Real6: ties go to the even fraction, values below half the smallest
// magnitude become 0, values beyond the largest (infinities too) become the largest of
// their sign, and NaN becomes 0.
Real6 DoubleToReal6(double value);

inline constexpr double kReal6Largest = 0x1.fffffffffep+126;  // (2 - 2^-39) * 2^126
inline constexpr double kReal6Smallest = 0x1p-128;

// Fixed-point text as Pascal's Str(value:width:decimals) makes it: rounded to
// `decimals` places, right-aligned in `width`, longer when it needs more.
std::string FormatFixed(double value, int width, int decimals);

// The Real6 nearest to the decimal text itself (ParseDecimal's syntax), ties to the even
// fraction, with DoubleToReal6's limits: going through a double first would round twice
// and miss the nearest one for a decimal just beside a midpoint.
std::optional<Real6> NearestReal6(std::string_view text);

// A number typed into a numeric field: leading blanks, an optional sign, digits with an
// optional point (either part may be missing, not both). Anything else is no number.
std::optional<double> ParseDecimal(std::string_view text);

}  // namespace tables
