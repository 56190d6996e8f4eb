#include "tables/real6.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tables {

namespace {

constexpr int kFractionBits = 39;
constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << kFractionBits;
constexpr int kExponentBias = 129;

Real6 Encode(bool negative, int exponent, std::uint64_t fraction) {
    const std::uint64_t word = fraction | (negative ? std::uint64_t{1} << kFractionBits : 0);
    Real6 real;
    real.bytes[0] = static_cast<std::uint8_t>(exponent);
    for (int i = 0; i < 5; ++i) real.bytes[1 + i] = static_cast<std::uint8_t>(word >> (8 * i));
    return real;
}

// Rounds to the nearest integer, ties to even, without depending on the FPU's mode.
std::uint64_t RoundHalfEven(double value) {
    const double whole = std::floor(value);
    auto result = static_cast<std::uint64_t>(whole);
    const double rest = value - whole;
    if (rest > 0.5 || (rest == 0.5 && (result & 1) != 0)) ++result;
    return result;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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
    const double magnitude = std::fmin(std::fabs(value), kReal6Largest);
    int binaryExponent = 0;
    const double mantissa = std::frexp(magnitude, &binaryExponent);  // in [0.5, 1)
    std::uint64_t significand = RoundHalfEven(std::ldexp(mantissa, kFractionBits + 1));
    if (significand == 2 * kHiddenBit) {  // rounding carried into the next binade
        significand = kHiddenBit;
        ++binaryExponent;
    }
    const int exponent = binaryExponent - 1 + kExponentBias;
    if (exponent < 1) return magnitude >= kReal6Smallest / 2 ? Encode(negative, 1, 0) : Real6{};
    return Encode(negative, exponent, significand - kHiddenBit);
}

std::string FormatFixed(double value, int width, int decimals) {
    if (width < 0) width = 0;
    if (decimals < 0) decimals = 0;
    const int length = std::snprintf(nullptr, 0, "%*.*f", width, decimals, value);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%*.*f", width, decimals, value);
    text.pop_back();
    return text;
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
    if (digits == 0 || points > 1) return std::nullopt;

    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                        std::chars_format::fixed);
    if (result.ec != std::errc{} || result.ptr != number.data() + number.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace tables
