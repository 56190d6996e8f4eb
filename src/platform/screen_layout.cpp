/*
 * Fits the 4:3 screen and an optional side panel into a window as one centred picture, and maps
 * window points back to pixels of either. The constructor fixes both rectangles, and the lookups
 * then work from these alone, so a new window size or panel width needs a new ScreenLayout. Both
 * lookups share PointIn, which scales the offset within a rectangle to the image's size.
 */
#include "platform/screen_layout.h"

#include <algorithm>
#include <cstdint>

namespace platform {
namespace {

constexpr int kScreenUnitsWide = 640, kScreenUnitsHigh = 480;

// Floor division, so that window pixels left of or above an area stay outside it.
int FloorDiv(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t quotient = numerator / denominator;
    // Division truncates towards zero, so -640 / 1280 would give 0, a valid column; the correction
    // makes it -1, which PointIn rejects.
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --quotient;
    return static_cast<int>(quotient);
}

std::optional<ImagePoint> PointIn(const PixelRect& area, int windowX, int windowY, int imageWidth, int imageHeight) {
    // An empty area would otherwise mean dividing by zero.
    if (area.width <= 0 || area.height <= 0) return std::nullopt;
    const ImagePoint point{FloorDiv(std::int64_t{windowX - area.x} * imageWidth, area.width),
                           FloorDiv(std::int64_t{windowY - area.y} * imageHeight, area.height)};
    if (point.x < 0 || point.y < 0 || point.x >= imageWidth || point.y >= imageHeight) return std::nullopt;
    return point;
}

}  // namespace

ScreenLayout::ScreenLayout(int windowWidth, int windowHeight, int panelWidth) : panelWidth_(std::max(panelWidth, 0)) {
    windowWidth = std::max(windowWidth, 1);
    windowHeight = std::max(windowHeight, 1);
    const std::int64_t unitsWide = kScreenUnitsWide + panelWidth_;
    int pictureWidth = 0, pictureHeight = 0;
    // Compares the proportions by cross-multiplying, without rounding. A 1920x1080 window with a
    // panel of 160 is wider than 800:480, so the height decides: picture 1800 wide, screen 1440,
    // panel 360, left bar 60.
    if (std::int64_t{windowWidth} * kScreenUnitsHigh > std::int64_t{windowHeight} * unitsWide) {
        pictureHeight = windowHeight;
        pictureWidth = static_cast<int>(windowHeight * unitsWide / kScreenUnitsHigh);
    } else {
        pictureWidth = windowWidth;
        pictureHeight = static_cast<int>(windowWidth * kScreenUnitsHigh / unitsWide);
    }
    pictureHeight = std::max(pictureHeight, 1);
    const int screenWidth = std::clamp(pictureHeight * 4 / 3, 1, std::max(pictureWidth, 1));
    const int left = (windowWidth - pictureWidth) / 2, top = (windowHeight - pictureHeight) / 2;
    screen_ = {std::max(left, 0), top, screenWidth, pictureHeight};
    // The panel takes what the rounded screen width leaves, so the two meet without a gap.
    panel_ = {screen_.x + screenWidth, top, panelWidth_ ? pictureWidth - screenWidth : 0, pictureHeight};
}

int ScreenLayout::WholeScale() const {
    const int scale = screen_.height / kScreenUnitsHigh;
    // Height alone is not enough, since the widths are rounded separately.
    const bool whole = scale > 0 && screen_.height == scale * kScreenUnitsHigh && screen_.width == scale * kScreenUnitsWide &&
                       panel_.width == scale * panelWidth_;
    return whole ? scale : 0;
}

std::optional<ImagePoint> ScreenLayout::ToImage(int windowX, int windowY, int imageWidth, int imageHeight) const {
    return PointIn(screen_, windowX, windowY, imageWidth, imageHeight);
}

ImagePoint ScreenLayout::ToImageClamped(int windowX, int windowY, int imageWidth, int imageHeight) const {
    const int x = std::clamp(windowX, screen_.x, screen_.x + screen_.width - 1);
    const int y = std::clamp(windowY, screen_.y, screen_.y + screen_.height - 1);
    // The clamped point lies inside the screen, so the result has a value provided the image is at
    // least 1x1.
    return *ToImage(x, y, imageWidth, imageHeight);
}

std::optional<ImagePoint> ScreenLayout::ToPanel(int windowX, int windowY) const {
    if (!panelWidth_) return std::nullopt;
    return PointIn(panel_, windowX, windowY, panelWidth_, kScreenUnitsHigh);
}

}  // namespace platform
