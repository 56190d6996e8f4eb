#include "platform/sdl/shownpicture.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Changes are gathered in bands of this many lines: a few rectangles cover a picture whose
// changes lie far apart (a meter's needle and the end of a graph) without sending the
// still parts between them.
constexpr int kBandLines = 16;

}  // namespace

std::vector<PixelRect> ShownPicture::Show(const FrameBuffer& now) {
    const int width = now.Width(), height = now.Height();
    std::vector<PixelRect> changed;
    if (!valid_ || shown_.Width() != width || shown_.Height() != height || shown_.palette != now.palette) {
        shown_ = now;
        valid_ = true;
        if (width > 0 && height > 0) changed.push_back({0, 0, width, height});
        return changed;
    }
    const std::uint8_t* before = shown_.Pixels().data();
    const std::uint8_t* after = now.Pixels().data();
    const auto rowBytes = static_cast<std::size_t>(width);
    for (int top = 0; top < height; top += kBandLines) {
        int left = width, right = -1;
        const int bottom = std::min(top + kBandLines, height);
        for (int y = top; y < bottom; ++y) {
            const std::uint8_t* a = before + static_cast<std::size_t>(y) * rowBytes;
            const std::uint8_t* b = after + static_cast<std::size_t>(y) * rowBytes;
            if (std::memcmp(a, b, rowBytes) == 0) continue;
            int first = 0;
            while (a[first] == b[first]) ++first;
            int last = width - 1;
            while (a[last] == b[last]) --last;
            left = std::min(left, first);
            right = std::max(right, last);
        }
        if (right < 0) continue;
        const PixelRect band{left, top, right - left + 1, bottom - top};
        // A band whose columns overlap the band above it joins that one.
        if (!changed.empty()) {
            PixelRect& above = changed.back();
            const bool touches = above.y + above.height == top;
            const bool overlaps = band.x <= above.x + above.width && above.x <= band.x + band.width;
            if (touches && overlaps) {
                const int joinedLeft = std::min(above.x, band.x);
                const int joinedRight = std::max(above.x + above.width, band.x + band.width);
                above = {joinedLeft, above.y, joinedRight - joinedLeft, above.height + band.height};
                continue;
            }
        }
        changed.push_back(band);
    }
    if (!changed.empty()) shown_ = now;
    return changed;
}

}  // namespace platform
