/*
 * Places a 4:3 screen, centred and as large as fits, in a window and maps window points to image
 * pixels. The constructor computes the rectangle once; ToImage scales offsets within it, and
 * ToImageClamped first pulls the point inside and then relies on ToImage.
 */
#include "platform/sdl/screen_layout.h"

#include <algorithm>
#include <cstdint>

namespace platform {
namespace {

// Floor division, so that window pixels left of or above the screen stay outside.
int FloorDiv(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t quotient = numerator / denominator;
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --quotient;
    return static_cast<int>(quotient);
}

}  // namespace

ScreenLayout::ScreenLayout(int windowWidth, int windowHeight) {
    windowWidth = std::max(windowWidth, 1);
    windowHeight = std::max(windowHeight, 1);
    // True when the window is wider than 4:3, leaving bars at the sides: 1000x600 gives an 800x600
    // screen at x 100. Otherwise the width decides: 600x1000 gives 600x450 at y 275.
    if (std::int64_t{windowWidth} * 3 > std::int64_t{windowHeight} * 4) {
        screen_.height = windowHeight;
        screen_.width = std::max(windowHeight * 4 / 3, 1);
    } else {
        screen_.width = windowWidth;
        screen_.height = std::max(windowWidth * 3 / 4, 1);
    }
    screen_.x = (windowWidth - screen_.width) / 2;
    screen_.y = (windowHeight - screen_.height) / 2;
}

std::optional<ImagePoint> ScreenLayout::ToImage(int windowX, int windowY, int imageWidth, int imageHeight) const {
    const ImagePoint point{FloorDiv(std::int64_t{windowX - screen_.x} * imageWidth, screen_.width),
                           FloorDiv(std::int64_t{windowY - screen_.y} * imageHeight, screen_.height)};
    if (point.x < 0 || point.y < 0 || point.x >= imageWidth || point.y >= imageHeight) return std::nullopt;
    return point;
}

ImagePoint ScreenLayout::ToImageClamped(int windowX, int windowY, int imageWidth, int imageHeight) const {
    const int x = std::clamp(windowX, screen_.x, screen_.x + screen_.width - 1);
    const int y = std::clamp(windowY, screen_.y, screen_.y + screen_.height - 1);
    // Dereferencing needs an image of at least 1x1; the clamping ensures the rest.
    return *ToImage(x, y, imageWidth, imageHeight);
}

}  // namespace platform
