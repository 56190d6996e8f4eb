/*
 * Turns a frame of palette indices into colours; the mask keeps each index within 0 to 15.
 */
#include "platform/png.h"

namespace platform {

RgbImage ImageOf(const FrameBuffer& frame) {
    RgbImage image{frame.Width(), frame.Height(), {}};
    image.pixels.reserve(frame.Pixels().size());
    for (std::uint8_t index : frame.Pixels()) image.pixels.push_back(frame.palette[index & 0x0F]);
    return image;
}

}  // namespace platform
