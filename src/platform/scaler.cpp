/*
 * Turns a picture of palette indices into 32-bit window pixels, one rectangle at a time. The
 * mapping is worked out per axis beforehand: each AxisScale holds, for every window position, a
 * source position and the weight of its successor. ScaleArea packs the palette once, then looks up
 * both axes for each pixel and blends up to four source colours. TargetsOf reads the same tables
 * backwards, from a source range to the window range it affects.
 */
#include "platform/scaler.h"

#include <algorithm>

namespace platform {

// Both lengths are raised to at least 1, so the divisions below never divide by zero and the
// tables are never empty.
AxisScale::AxisScale(int sourceLength, int targetLength, bool nearest) : sourceLength_(std::max(sourceLength, 1)) {
    const std::int64_t source = sourceLength_;
    const std::int64_t target = std::max(targetLength, 1);
    first_.resize(static_cast<std::size_t>(target));
    weight_.resize(static_cast<std::size_t>(target));
    for (std::int64_t i = 0; i < target; ++i) {
        int first = 0, weight = 0;
        if (nearest || source > target) {
            // Under the centre; a picture larger than the window cannot keep every pixel anyway.
            first = static_cast<int>(((2 * i + 1) * source) / (2 * target));
        } else {
            // Window pixel i covers source [i, i + 1) * source / target; it crosses at most
            // one source edge, at first + 1.
            first = static_cast<int>(i * source / target);
            // Window pixel i ends at end / target, so the part past the edge is (end - edge) /
            // source of it, rounded to 256ths. With source 2 and target 3, pixel 1 gets first 0,
            // edge 3, end 4 and weight (256 + 1) / 2 = 128, half of each. The last source pixel
            // has no successor and keeps weight 0.
            const std::int64_t edge = (first + 1) * target;  // in units of 1 / target
            const std::int64_t end = (i + 1) * source;
            if (end > edge && first + 1 < source) weight = static_cast<int>(((end - edge) * kWhole + source / 2) / source);
            // Nearly all of it in the next pixel is that pixel.
            if (weight >= kWhole) {
                // Rounding can reach 256: source 640, target 641, pixel 1 gives (639 * 256 + 320)
                // / 640 = 256. Moving on one pixel keeps weights below kWhole.
                ++first;
                weight = 0;
            }
        }
        first_[static_cast<std::size_t>(i)] = std::min(first, sourceLength_ - 1);
        weight_[static_cast<std::size_t>(i)] = weight;
    }
}

std::array<int, 2> AxisScale::TargetsOf(int from, int to) const {
    from = std::clamp(from, 0, sourceLength_);
    to = std::clamp(to, from, sourceLength_);
    if (from == to) return {0, 0};
    // A window pixel depends on First and, when weighted, on the pixel after it.
    const auto begin = std::lower_bound(first_.begin(), first_.end(), from - 1);
    // first_ never decreases, which the binary searches need. Pixels showing from - 1 without a
    // weight don't touch from and are skipped. For source 2 and target 3, first_ is 0, 0, 1 and
    // the weights 0, 128, 0, so TargetsOf(1, 2) gives {1, 3}.
    auto at = begin;
    while (at != first_.end() && *at == from - 1 && weight_[static_cast<std::size_t>(at - first_.begin())] == 0) ++at;
    const auto end = std::lower_bound(at, first_.end(), to);
    return {static_cast<int>(at - first_.begin()), static_cast<int>(end - first_.begin())};
}

std::array<std::uint32_t, 16> PackedColours(const std::array<Rgb, 16>& palette, PixelOrder order) {
    std::array<std::uint32_t, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const Rgb& colour = palette[i];
        const std::uint32_t high = order == PixelOrder::Xrgb ? colour.r : colour.b;
        const std::uint32_t low = order == PixelOrder::Xrgb ? colour.b : colour.r;
        colours[i] = kOpaqueBlack | high << 16 | std::uint32_t{colour.g} << 8 | low;
    }
    return colours;
}

namespace {

// a and b mixed, b weighing `weight` of kWhole, channel by channel; both opaque, and so is the mix.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int weight) {
    if (a == b || weight == 0) return a;
    const auto w = static_cast<std::uint32_t>(weight), v = static_cast<std::uint32_t>(AxisScale::kWhole - weight);
    // Red and blue share one multiplication: a channel sum is at most 255 * 256 + 128 = 65408,
    // which fits 16 bits and can't carry into its neighbour. The added 0x80 per channel rounds to
    // nearest.
    const std::uint32_t redBlue = (((a & 0xFF00FF) * v + (b & 0xFF00FF) * w + 0x800080) >> 8) & 0xFF00FF;
    const std::uint32_t green = (((a & 0x00FF00) * v + (b & 0x00FF00) * w + 0x008000) >> 8) & 0x00FF00;
    return kOpaqueBlack | redBlue | green;
}

}  // namespace

// The axes must have been built for this source's width and height; nothing here checks that.
void ScaleArea(const FrameBuffer& source, const AxisScale& x, const AxisScale& y, const PixelRect& area,
               std::uint32_t* out, int pitch, PixelOrder order) {
    const std::array<std::uint32_t, 16> colours = PackedColours(source.palette, order);
    const std::uint8_t* pixels = source.Pixels().data();
    const int width = source.Width();
    const int right = std::min(area.x + area.width, x.TargetLength());
    const int bottom = std::min(area.y + area.height, y.TargetLength());
    for (int row = std::max(area.y, 0); row < bottom; ++row) {
        const std::uint8_t* upper = pixels + static_cast<std::size_t>(y.First(row)) * static_cast<std::size_t>(width);
        const int rowWeight = y.NextWeight(row);
        // A zero weight reuses the same row, as next below reuses the same column, so nothing past
        // the last row or column is read.
        const std::uint8_t* lower = rowWeight ? upper + width : upper;
        std::uint32_t* target = out + static_cast<std::ptrdiff_t>(row) * pitch;
        for (int column = std::max(area.x, 0); column < right; ++column) {
            const int first = x.First(column);
            const int columnWeight = x.NextWeight(column);
            const int next = columnWeight ? first + 1 : first;
            const std::uint32_t top = Mix(colours[upper[first] & 0x0F], colours[upper[next] & 0x0F], columnWeight);
            const std::uint32_t bottomColour = rowWeight ? Mix(colours[lower[first] & 0x0F], colours[lower[next] & 0x0F], columnWeight) : top;
            target[column] = Mix(top, bottomColour, rowWeight);
        }
    }
}

}  // namespace platform
