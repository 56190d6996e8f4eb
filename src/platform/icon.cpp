/*
 * Draws the icon from a list of rounded boxes in unit coordinates, so the same scene serves every
 * size. ProgramIcon tests several sample points in each pixel, takes the colour of the frontmost
 * box at each point and averages them. The share of points that hit a box becomes the pixel's
 * alpha, which gives soft edges on a transparent ground.
 */
#include "platform/icon.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

struct Colour {
    float r, g, b;
};

// A shape in unit coordinates (0..1 across, y downwards) filled with one colour.
struct RoundedBox {
    float left, top, right, bottom, radius;
    Colour colour;
    bool Covers(float x, float y) const {
        // The nearest point of the box shrunk by the radius; the sample is inside when it lies
        // within the radius of that point. For the board edge, (0.05, 0.09) clamps to (0.14,
        // 0.18), a squared distance of 0.0162 against 0.01, so the corner is cut off. With radius
        // 0 the box is a plain rectangle.
        const float cx = std::clamp(x, left + radius, right - radius);
        const float cy = std::clamp(y, top + radius, bottom - radius);
        return x >= left && x <= right && y >= top && y <= bottom &&
               (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    }
};

constexpr Colour kBoard{0.12f, 0.48f, 0.24f}, kBoardEdge{0.08f, 0.33f, 0.17f}, kGold{0.85f, 0.65f, 0.13f},
    kScreen{0.0f, 0.0f, 0.67f}, kRowText{1.0f, 1.0f, 0.33f}, kCursorRow{0.0f, 0.67f, 0.67f},
    kHousing{0.10f, 0.10f, 0.10f}, kRed{1.0f, 0.23f, 0.19f}, kYellow{1.0f, 0.80f, 0.0f}, kGreen{0.20f, 0.78f, 0.35f};

// Back to front: a later shape covers the earlier ones.
std::vector<RoundedBox> Scene() {
    std::vector<RoundedBox> shapes;
    for (int pin = 0; pin < 7; ++pin) {  // the edge connector below the board
        // The seven pins run from 0.17 to 0.79. They start at 0.80, behind the board that is added
        // after them, so only the part from 0.88 to 0.95 shows.
        const float left = 0.17f + 0.095f * static_cast<float>(pin);
        shapes.push_back({left, 0.80f, left + 0.05f, 0.95f, 0.01f, kGold});
    }
    shapes.push_back({0.04f, 0.08f, 0.96f, 0.88f, 0.10f, kBoardEdge});
    shapes.push_back({0.07f, 0.11f, 0.93f, 0.85f, 0.08f, kBoard});
    shapes.push_back({0.13f, 0.19f, 0.59f, 0.77f, 0.02f, kScreen});
    for (int row = 0; row < 4; ++row) {  // table rows, the second one under the cursor
        const float top = 0.27f + 0.12f * static_cast<float>(row);
        shapes.push_back({0.17f, top, 0.55f, top + 0.06f, 0.0f, row == 1 ? kCursorRow : kRowText});
    }
    shapes.push_back({0.65f, 0.17f, 0.87f, 0.79f, 0.06f, kHousing});
    const Colour lamps[] = {kRed, kYellow, kGreen};
    for (int lamp = 0; lamp < 3; ++lamp) {
        const float cy = 0.28f + 0.20f * static_cast<float>(lamp);
        // A radius of half the side turns the square into a circle. The centres at 0.28, 0.48 and
        // 0.68 leave gaps of 0.05 between the lamps.
        shapes.push_back({0.685f, cy - 0.075f, 0.835f, cy + 0.075f, 0.075f, lamps[lamp]});
    }
    return shapes;
}

}  // namespace

RgbaImage ProgramIcon(int size) {
    RgbaImage image;
    // At least one pixel, since the width is a divisor below.
    image.width = image.height = std::max(size, 1);
    const auto pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    image.rgba.reserve(pixels * 4);
    const std::vector<RoundedBox> shapes = Scene();
    // 4x4 samples a pixel keep the round lamps and corners smooth at small sizes.
    constexpr int kSamples = 4;
    // Samples sit at the centres of a pixel's quarters: at width 32 they run from 0.125 / 32 to
    // 31.875 / 32, evenly inside both edges.
    const auto unit = [&](int pixel, int sample) {
        return (static_cast<float>(pixel) + (static_cast<float>(sample) + 0.5f) / kSamples) /
               static_cast<float>(image.width);
    };
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            Colour sum{0, 0, 0};
            int covered = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const auto top = std::find_if(shapes.rbegin(), shapes.rend(), [&](const RoundedBox& shape) {
                        return shape.Covers(unit(x, sx), unit(y, sy));
                    });
                    if (top == shapes.rend()) continue;
                    sum.r += top->colour.r, sum.g += top->colour.g, sum.b += top->colour.b;
                    ++covered;
                }
            }
            const auto channel = [](float value) { return static_cast<std::uint8_t>(std::lround(255.0f * value)); };
            // Divides by the samples that hit, not by 16, because the colour is not premultiplied:
            // a pixel half on gold keeps full gold with alpha 128. The minimum of 1 makes an empty
            // pixel 0, 0, 0, 0 instead of dividing by zero.
            const float share = static_cast<float>(std::max(covered, 1));
            image.rgba.insert(image.rgba.end(), {channel(sum.r / share), channel(sum.g / share), channel(sum.b / share),
                                                 channel(static_cast<float>(covered) / (kSamples * kSamples))});
        }
    }
    return image;
}

}  // namespace platform
