#include "platform/framebuffer.h"

#include <algorithm>

namespace platform {

void FrameBuffer::Resize(int width, int height) {
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width * height), 0);
}

void FrameBuffer::Fill(std::uint8_t colour) {
    std::fill(pixels_.begin(), pixels_.end(), colour);
}

}  // namespace platform
