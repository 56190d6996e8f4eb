#pragma once
// Scaling a picture of colour indices to window pixels, sharp: where the window is a whole
// multiple of the picture every window pixel takes one source pixel's colour; at other
// sizes ("sharp bilinear") a window pixel that straddles the edge of two source pixels
// mixes them by how much of it each covers, so at most one row or column of mixed pixels
// lies between two source pixels and the rest keep their colours.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/screen_layout.h"

namespace platform {

// One axis: which source pixel each window pixel shows, and how much of the next one.
class AxisScale {
public:
    static constexpr int kWhole = 256;  // a weight of the whole pixel

    // `nearest`: each window pixel takes the source pixel under its centre, never a mix.
    AxisScale(int sourceLength, int targetLength, bool nearest);

    int SourceLength() const { return sourceLength_; }
    int TargetLength() const { return static_cast<int>(first_.size()); }
    int First(int target) const { return first_[static_cast<std::size_t>(target)]; }
    // 0 .. kWhole - 1: the part of window pixel `target` that the source pixel after
    // First(target) covers.
    int NextWeight(int target) const { return weight_[static_cast<std::size_t>(target)]; }
    // The window pixels [begin, end) whose colour depends on source pixels [from, to).
    std::array<int, 2> TargetsOf(int from, int to) const;

private:
    int sourceLength_;
    std::vector<int> first_;
    std::vector<int> weight_;
};

// How a window keeps a pixel in a 32-bit word: 0xFFRRGGBB (X11's and SDL's RGB888) or
// 0xFFBBGGRR (a canvas's RGBA bytes read as a little-endian word). The top byte is opaque.
enum class PixelOrder : std::uint8_t { Xrgb, Xbgr };
inline constexpr std::uint32_t kOpaqueBlack = 0xFF000000;

// Colours of the 16 indices as words of that order.
std::array<std::uint32_t, 16> PackedColours(const std::array<Rgb, 16>& palette, PixelOrder order = PixelOrder::Xrgb);

// Writes window pixels `area` (in the scaled picture's own coordinates) of `source` scaled
// by `x` and `y` into `out`, whose pixel (0, 0) is the picture's, `pitch` pixels a row.
void ScaleArea(const FrameBuffer& source, const AxisScale& x, const AxisScale& y, const PixelRect& area,
               std::uint32_t* out, int pitch, PixelOrder order = PixelOrder::Xrgb);

}  // namespace platform
