/*
 * Whole-picture changes to the framebuffer mark every band as drawn on, and handing the spans over
 * leaves every band empty.
 */
#include "platform/framebuffer.h"

#include <algorithm>

namespace platform {

void FrameBuffer::Resize(int width, int height) {
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width * height), 0);
    AllDrawn();
}

void FrameBuffer::Fill(std::uint8_t colour) {
    std::fill(pixels_.begin(), pixels_.end(), colour);
    AllDrawn();
}

void FrameBuffer::AllDrawn() {
    // Rounds up so that a partial last band counts: 350 lines give 22 bands.
    drawn_.assign(static_cast<std::size_t>((std::max(height_, 0) + kBandLines - 1) / kBandLines), Span{0, width_});
}

bool FrameBuffer::DrawnOn() const {
    return std::any_of(drawn_.begin(), drawn_.end(), [](const Span& span) { return !span.Empty(); });
}

std::vector<FrameBuffer::Span> FrameBuffer::TakeDrawn() {
    // Keeps the band count, because Drawn indexes drawn_ without growing it.
    std::vector<Span> taken(drawn_.size());
    taken.swap(drawn_);
    return taken;
}

}  // namespace platform
