/*
 * Converts numbers between the six-byte real, double and decimal text. DoubleToReal6 rounds a
 * double to the 40-bit significand and Encode packs the result; Real6ToDouble unpacks it without
 * loss. NearestReal6 chains most of the rest: ParseDecimal checks the text and yields a double,
 * DoubleToReal6 gives a first candidate, and digit-by-digit comparison with the text decides
 * between that candidate and its neighbour on the grid. That part works on magnitudes, and the
 * sign is put back at the end.
 */
#include "tables/real6.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/numbers.h"

namespace tables {

namespace {

constexpr int kFractionBits = 39;
// The implied leading 1 of the significand has the same bit position, 39, as the sign in the
// stored word, so this one mask serves both.
constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << kFractionBits;
constexpr int kExponentBias = 129;

// Expects an exponent of 1 to 255 and a fraction below 2^39: nothing is masked, so a larger
// fraction would spill into the sign bit. 1.0 is exponent 129 with fraction 0.
Real6 Encode(bool negative, int exponent, std::uint64_t fraction) {
    const std::uint64_t word = fraction | (negative ? std::uint64_t{1} << kFractionBits : 0);
    Real6 real;
    real.bytes[0] = static_cast<std::uint8_t>(exponent);
    for (int i = 0; i < 5; ++i) real.bytes[1 + i] = static_cast<std::uint8_t>(word >> (8 * i));
    return real;
}

// Rounds to the nearest integer, ties to even, without depending on the FPU's mode.
std::uint64_t RoundHalfEven(double value) {
    // The value must not be negative and must fit 64 bits. 2.5 leaves 2, which is even, and stays;
    // 3.5 leaves 3, which is odd, and becomes 4.
    const double whole = std::floor(value);
    auto result = static_cast<std::uint64_t>(whole);
    const double rest = value - whole;
    if (rest > 0.5 || (rest == 0.5 && (result & 1) != 0)) ++result;
    return result;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal without sign as its integer digits and fraction digits, neither with zeros
// that carry nothing.
struct Digits {
    std::string_view whole, fraction;
};

// "007.250" becomes "7" and "25"; "0.0" becomes two empty parts. For a fraction of zeros only,
// npos + 1 wraps to 0 and so selects nothing. The parts are views into the argument, which must
// outlive them.
Digits Normalized(std::string_view decimal) {
    const std::size_t point = std::min(decimal.find('.'), decimal.size());
    Digits digits{decimal.substr(0, point), point < decimal.size() ? decimal.substr(point + 1) : std::string_view()};
    digits.whole.remove_prefix(std::min(digits.whole.find_first_not_of('0'), digits.whole.size()));
    digits.fraction = digits.fraction.substr(0, digits.fraction.find_last_not_of('0') + 1);
    return digits;
}

// -1, 0 or 1 as the decimal is below, at or above the double's exact value (both >= 0).
int CompareExactly(std::string_view decimal, double value) {
    // 200 places hold every double down to 2^-200 exactly, far below Real6's midpoints.
    const std::string exact = platform::FixedDigits(value, 200);
    const Digits a = Normalized(decimal), b = Normalized(exact);
    // With leading zeros gone, the longer integer part is the larger, and equal lengths compare as
    // text. Fractions need no length test: "25" sorts before "251" because it is a prefix of it.
    if (a.whole.size() != b.whole.size()) return a.whole.size() < b.whole.size() ? -1 : 1;
    if (const int whole = a.whole.compare(b.whole); whole != 0) return whole < 0 ? -1 : 1;
    const int fraction = a.fraction.compare(b.fraction);
    return fraction < 0 ? -1 : fraction > 0 ? 1 : 0;
}

std::uint64_t FractionOf(const Real6& real) {
    std::uint64_t word = 0;
    for (int i = 0; i < 5; ++i) word |= std::uint64_t{real.bytes[1 + i]} << (8 * i);
    return word & (kHiddenBit - 1);
}

// The neighbours of a magnitude on Real6's grid.
std::optional<Real6> NextUp(const Real6& real) {
    const int exponent = real.bytes[0];
    if (exponent == 0) return Encode(false, 1, 0);
    // A full fraction carries into the next exponent with fraction 0; at exponent 255 there is
    // nothing larger to return.
    const std::uint64_t fraction = FractionOf(real) + 1;
    if (fraction < kHiddenBit) return Encode(false, exponent, fraction);
    if (exponent == 255) return std::nullopt;
    return Encode(false, exponent + 1, 0);
}

// Must not be given zero, whose exponent would drop below 0. NearestReal6 keeps to this, since it
// steps down only when the text's magnitude is below the value.
Real6 NextDown(const Real6& real) {
    const int exponent = real.bytes[0];
    const std::uint64_t fraction = FractionOf(real);
    if (fraction > 0) return Encode(false, exponent, fraction - 1);
    if (exponent == 1) return {};
    return Encode(false, exponent - 1, kHiddenBit - 1);
}

}  // namespace

double Real6ToDouble(const Real6& real) {
    const int exponent = real.bytes[0];
    if (exponent == 0) return 0.0;
    std::uint64_t word = 0;
    for (int i = 0; i < 5; ++i) word |= std::uint64_t{real.bytes[1 + i]} << (8 * i);
    const std::uint64_t significand = kHiddenBit | (word & (kHiddenBit - 1));
    const double magnitude = std::ldexp(static_cast<double>(significand), exponent - kExponentBias - kFractionBits);
    return (word & kHiddenBit) != 0 ? -magnitude : magnitude;
}

Real6 DoubleToReal6(double value) {
    if (std::isnan(value) || value == 0.0) return {};
    const bool negative = std::signbit(value);
    // Limiting the magnitude before rounding keeps infinities out of frexp and the exponent from
    // passing 255.
    const double magnitude = std::fmin(std::fabs(value), kReal6Largest);
    int binaryExponent = 0;
    const double mantissa = std::frexp(magnitude, &binaryExponent);  // in [0.5, 1)
    std::uint64_t significand = RoundHalfEven(std::ldexp(mantissa, kFractionBits + 1));
    if (significand == 2 * kHiddenBit) {  // rounding carried into the next binade
        significand = kHiddenBit;
        ++binaryExponent;
    }
    // frexp gives 1.0 as 0.5 * 2^1, one power higher than the 1.f form stored here, hence the - 1:
    // 1 - 1 + 129 = 129.
    const int exponent = binaryExponent - 1 + kExponentBias;
    if (exponent < 1) return magnitude >= kReal6Smallest / 2 ? Encode(negative, 1, 0) : Real6{};
    return Encode(negative, exponent, significand - kHiddenBit);
}

std::string FormatFixed(double value, int width, int decimals) {
    // To printf a negative width means left-aligned and a negative precision means none given, so
    // both are raised to 0.
    if (width < 0) width = 0;
    if (decimals < 0) decimals = 0;
    const int length = std::snprintf(nullptr, 0, "%*.*f", width, decimals, value);
    if (length <= 0) return {};
    // The extra byte takes the terminating zero that snprintf writes; it is popped again
    // afterwards.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%*.*f", width, decimals, value);
    text.pop_back();
    return text;
}

std::optional<Real6> NearestReal6(std::string_view text) {
    const auto value = ParseDecimal(text);
    if (!value) return std::nullopt;
    // ParseDecimal has accepted the text, so a character that is not blank exists, and a digit
    // remains after the sign.
    std::string_view magnitude = text.substr(text.find_first_not_of(' '));
    if (magnitude.front() == '-' || magnitude.front() == '+') magnitude.remove_prefix(1);
    // The double is within half a double step of the text, so the nearest Real6 is the
    // double's own or the neighbour on the text's side of it: the midpoint between the
    // two, exact in a double, decides.
    Real6 nearest = DoubleToReal6(std::fabs(*value));
    const double at = Real6ToDouble(nearest);
    const int side = CompareExactly(magnitude, at);
    const std::optional<Real6> neighbour = side > 0 ? NextUp(nearest) : side < 0 ? std::optional(NextDown(nearest)) : std::nullopt;
    if (neighbour) {
        const double midpoint = (at + Real6ToDouble(*neighbour)) / 2;
        // Multiplying by side makes the result positive when the text lies past the midpoint
        // towards the neighbour, whichever direction that is. Below the candidate, for example, -1
        // * -1 = 1 selects the neighbour.
        const int beyond = CompareExactly(magnitude, midpoint) * side;
        if (beyond > 0) nearest = *neighbour;
        else if (beyond == 0) nearest = DoubleToReal6(midpoint);
    }
    // A negative number that rounded to zero keeps all its bytes zero instead of gaining a sign
    // bit.
    if (*value < 0 && nearest.bytes[0] != 0) nearest.bytes[5] |= 0x80;
    return nearest;
}

std::optional<double> ParseDecimal(std::string_view text) {
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) return std::nullopt;
    bool negative = false;
    if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
    const std::string_view number = text.substr(i);

    std::size_t digits = 0, points = 0;
    for (char c : number) {
        if (IsDigit(c)) ++digits;
        else if (c == '.') ++points;
        else return std::nullopt;
    }
    // ".5" and "5." pass, "." and "1.2.3" do not. A second sign, an exponent or a trailing blank
    // has already failed in the loop.
    if (digits == 0 || points > 1) return std::nullopt;

    const auto value = platform::ParseDouble(number);
    if (!value) return std::nullopt;
    return negative ? -*value : *value;
}

}  // namespace tables
