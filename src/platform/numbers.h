#pragma once
// Numbers read from text, the same on every C++ library (some lack floating-point
// std::from_chars and std::to_chars).
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The number in fixed notation that is the whole of `text` ("12", "-0.5"); nullopt for
// anything else, exponents, leading blanks, '+', hex, infinities and numbers out of range
// included.
std::optional<double> ParseDouble(std::string_view text);

// `value` in fixed notation with the fewest digits that read back as the same value.
std::string ShortestFixed(double value);
// `value` in fixed notation with `decimals` places, each digit exact (at most 300).
std::string FixedDigits(double value, int decimals);

}  // namespace platform
