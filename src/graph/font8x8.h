#pragma once
// The built-in 8x8 font, generated at build time from the console font: 256 CP852
// glyphs of 8 rows, top to bottom, bit 7 = leftmost pixel.
#include <array>
#include <cstdint>

namespace graph {

inline constexpr int kGlyphSize = 8;
extern const std::array<std::uint8_t, 256 * kGlyphSize> kDefaultFont;

}  // namespace graph
