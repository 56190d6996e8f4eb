#pragma once
// The values the tools' options take, parsed alike for every tool.
#include <cstdint>
#include <optional>
#include <string>

namespace cli {

// A decimal from 0 to 1e6.
std::optional<double> ParseNonNegative(const std::string& text);
// Two hex digits at most, "0x" allowed in front: bit k-1 = input k.
std::optional<std::uint8_t> ParseInputs(std::string text);

}  // namespace cli
