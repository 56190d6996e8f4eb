#include "platform/shownpicture.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// The columns of line `y` in [span.left, span.right) where `a` and `b` differ, or an empty span.
FrameBuffer::Span Differing(const std::uint8_t* a, const std::uint8_t* b, FrameBuffer::Span span) {
    if (std::memcmp(a + span.left, b + span.left, static_cast<std::size_t>(span.right - span.left)) == 0) return {};
    while (a[span.left] == b[span.left]) ++span.left;
    while (a[span.right - 1] == b[span.right - 1]) --span.right;
    return span;
}

}  // namespace

// Changes are gathered in the picture's bands of lines: a few rectangles cover a picture
// whose changes lie far apart (a meter's needle and the end of a graph) without sending the
// still parts between them.
std::vector<PixelRect> ShownPicture::Show(FrameBuffer& now) {
    const int width = now.Width(), height = now.Height();
    const std::vector<FrameBuffer::Span> drawn = now.TakeDrawn();
    std::vector<PixelRect> changed;
    if (!valid_ || source_ != &now || shown_.Width() != width || shown_.Height() != height || shown_.palette != now.palette) {
        shown_ = now;
        source_ = &now;
        valid_ = true;
        if (width > 0 && height > 0) changed.push_back({0, 0, width, height});
        return changed;
    }
    const std::uint8_t* after = now.Pixels().data();
    const auto rowBytes = static_cast<std::size_t>(width);
    for (std::size_t band = 0; band < drawn.size(); ++band) {
        const FrameBuffer::Span where{std::max(drawn[band].left, 0), std::min(drawn[band].right, width)};
        if (where.Empty()) continue;
        const int top = static_cast<int>(band) * FrameBuffer::kBandLines;
        const int bottom = std::min(top + FrameBuffer::kBandLines, height);
        int left = width, right = 0;
        for (int y = top; y < bottom; ++y) {
            const std::size_t offset = static_cast<std::size_t>(y) * rowBytes;
            std::uint8_t* before = shown_.DrawRow(y, where.left, where.right);
            const FrameBuffer::Span differs = Differing(before, after + offset, where);
            if (differs.Empty()) continue;
            left = std::min(left, differs.left);
            right = std::max(right, differs.right);
            std::memcpy(before + differs.left, after + offset + differs.left, static_cast<std::size_t>(differs.right - differs.left));
        }
        if (left >= right) continue;
        const PixelRect area{left, top, right - left, bottom - top};
        // A band whose columns overlap the band above it joins that one.
        if (!changed.empty()) {
            PixelRect& above = changed.back();
            const bool touches = above.y + above.height == top;
            const bool overlaps = area.x <= above.x + above.width && above.x <= area.x + area.width;
            if (touches && overlaps) {
                const int joinedLeft = std::min(above.x, area.x);
                const int joinedRight = std::max(above.x + above.width, area.x + area.width);
                above = {joinedLeft, above.y, joinedRight - joinedLeft, above.height + area.height};
                continue;
            }
        }
        changed.push_back(area);
    }
    return changed;
}

}  // namespace platform
