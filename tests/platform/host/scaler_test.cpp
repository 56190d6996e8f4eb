// The window's scaler: whole multiples keep every pixel a palette colour, other sizes mix
// only where two source pixels meet, and a change is redrawn wherever it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "platform/scaler.h"
#include "platform/shownpicture.h"

namespace platform {
namespace {

FrameBuffer Hatched(int width, int height) {
    FrameBuffer picture;
    picture.Resize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.Set(x, y, static_cast<std::uint8_t>((x + y) % 2 ? 15 : (x * 7 + y * 3) % 16));
    return picture;
}

std::vector<std::uint32_t> Scaled(const FrameBuffer& picture, const AxisScale& x, const AxisScale& y,
                                  PixelOrder order = PixelOrder::Xrgb) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(x.TargetLength() * y.TargetLength()));
    ScaleArea(picture, x, y, {0, 0, x.TargetLength(), y.TargetLength()}, out.data(), x.TargetLength(), order);
    return out;
}

TEST(Scaler, AtWholeMultiplesEveryPixelIsItsSourcePixelsColour) {
    const FrameBuffer picture = Hatched(64, 40);
    const auto colours = PackedColours(picture.palette);
    for (const bool nearest : {false, true})
        for (int scale = 1; scale <= 4; ++scale) {
            const AxisScale x(64, 64 * scale, nearest), y(40, 40 * scale, nearest);
            const auto out = Scaled(picture, x, y);
            for (int row = 0; row < 40 * scale; ++row)
                for (int column = 0; column < 64 * scale; ++column)
                    ASSERT_EQ(out[static_cast<std::size_t>(row * 64 * scale + column)],
                              colours[picture.At(column / scale, row / scale)])
                        << "scale " << scale << " at " << column << "," << row;
        }
}

// Text rows stretched 1.2 times to fill the 4:3 picture: whole window multiples sample
// them without mixing.
TEST(Scaler, NearestSamplingNeverMixes) {
    const FrameBuffer picture = Hatched(16, 400);
    const auto colours = PackedColours(picture.palette);
    const std::set<std::uint32_t> palette(colours.begin(), colours.end());
    for (const int height : {480, 960, 1440}) {
        const AxisScale x(16, 32, true), y(400, height, true);
        for (std::uint32_t pixel : Scaled(picture, x, y)) ASSERT_TRUE(palette.count(pixel)) << height;
        for (int row = 0; row < height; ++row) EXPECT_EQ(y.First(row), (2 * row + 1) * 400 / (2 * height)) << height;
    }
}

// Between two source pixels there is at most one mixed window pixel: between the last
// unmixed pixel of one source pixel and the first of a later one, no more mixed pixels than
// source edges. From twice the size up every source pixel keeps a pixel of its own colour.
TEST(Scaler, OtherSizesMixAtMostOnePixelWhereTwoSourcePixelsMeet) {
    const struct {
        int source, target;
    } cases[] = {{640, 1000}, {640, 1281}, {400, 960}, {480, 1080}, {224, 350}, {480, 481}, {7, 13}, {400, 1000}};
    for (const auto& c : cases) {
        FrameBuffer stripes;
        stripes.Resize(c.source, 1);
        for (int x = 0; x < c.source; ++x) stripes.Set(x, 0, x % 2 ? 15 : 0);
        const AxisScale x(c.source, c.target, false), y(1, 1, false);
        const auto out = Scaled(stripes, x, y);
        const std::string name = std::to_string(c.source) + "->" + std::to_string(c.target);
        std::vector<int> ownPixels(static_cast<std::size_t>(c.source), 0);
        int lastPure = -1, lastPureSource = 0, mixedSince = 0;
        for (int t = 0; t < c.target; ++t) {
            const std::uint32_t pixel = out[static_cast<std::size_t>(t)] & 0xFFFFFF;
            if (pixel != 0 && pixel != 0xFFFFFF) {
                ++mixedSince;
                continue;
            }
            // A pure pixel shows the source pixel it lies in.
            const int source = x.First(t);
            ASSERT_EQ(pixel, source % 2 ? 0xFFFFFFu : 0u) << name << " at " << t;
            ++ownPixels[static_cast<std::size_t>(source)];
            if (lastPure >= 0) {
                EXPECT_LE(mixedSince, source - lastPureSource) << name << " before " << t;
            }
            lastPure = t;
            lastPureSource = source;
            mixedSince = 0;
        }
        EXPECT_EQ(mixedSince, 0) << name << ": mixed pixels at the end";
        if (c.target >= 2 * c.source) {
            for (int s = 0; s < c.source; ++s) EXPECT_GT(ownPixels[static_cast<std::size_t>(s)], 0) << name << " source " << s;
        }
    }
}

// Redrawing only the window pixels that TargetsOf names after a change gives the same
// window as scaling the changed picture whole.
TEST(Scaler, AChangeIsRedrawnEverywhereItShows) {
    std::mt19937 random(7);
    for (const auto& [width, height, targetWidth, targetHeight, nearest] :
         {std::tuple{40, 30, 100, 77, false}, std::tuple{40, 25, 80, 60, true}, std::tuple{40, 30, 120, 90, false}}) {
        FrameBuffer picture = Hatched(width, height);
        const AxisScale x(width, targetWidth, nearest), y(height, targetHeight, nearest);
        std::vector<std::uint32_t> window = Scaled(picture, x, y);
        ShownPicture shown;
        shown.Show(picture);
        for (int change = 0; change < 50; ++change) {
            const int left = static_cast<int>(random() % static_cast<unsigned>(width));
            const int top = static_cast<int>(random() % static_cast<unsigned>(height));
            for (int dy = 0; dy < 3 && top + dy < height; ++dy)
                for (int dx = 0; dx < 4 && left + dx < width; ++dx)
                    picture.Set(left + dx, top + dy, static_cast<std::uint8_t>(random() % 16));
            for (const PixelRect& part : shown.Show(picture)) {
                const auto columns = x.TargetsOf(part.x, part.x + part.width);
                const auto rows = y.TargetsOf(part.y, part.y + part.height);
                ScaleArea(picture, x, y, {columns[0], rows[0], columns[1] - columns[0], rows[1] - rows[0]}, window.data(),
                          targetWidth);
            }
            ASSERT_EQ(window, Scaled(picture, x, y)) << "change " << change << " at " << left << "," << top;
        }
    }
}

// A canvas's byte order is the window's with red and blue swapped, mixed pixels too; every
// pixel is opaque in both.
TEST(Scaler, EitherChannelOrderGivesTheSameOpaqueColours) {
    const FrameBuffer picture = Hatched(40, 30);
    const AxisScale x(40, 97, false), y(30, 71, false);
    const auto rgb = Scaled(picture, x, y, PixelOrder::Xrgb), bgr = Scaled(picture, x, y, PixelOrder::Xbgr);
    const auto swapped = [](std::uint32_t pixel) {
        return (pixel & 0xFF00FF00u) | (pixel >> 16 & 0xFF) | (pixel & 0xFF) << 16;
    };
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        ASSERT_EQ(rgb[i] >> 24, 0xFFu) << i;
        ASSERT_EQ(bgr[i], swapped(rgb[i])) << i;
    }
}

TEST(ShownPicture, FindsWhatChangedAndAllOfANewPalette) {
    FrameBuffer picture = Hatched(64, 48);
    ShownPicture shown;
    EXPECT_EQ(shown.Show(picture), (std::vector<PixelRect>{{0, 0, 64, 48}}));
    EXPECT_TRUE(shown.Show(picture).empty());
    picture.Set(3, 2, 9);    // top band
    picture.Set(60, 40, 9);  // far away, lower band
    EXPECT_EQ(shown.Show(picture), (std::vector<PixelRect>{{3, 0, 1, 16}, {60, 32, 1, 16}}));
    // Drawn again in the colours it has, nothing changed.
    picture.Set(3, 2, 9);
    EXPECT_TRUE(shown.Show(picture).empty());
    // Another picture with the same pixels is new to the window.
    FrameBuffer copy = picture;
    EXPECT_EQ(shown.Show(copy), (std::vector<PixelRect>{{0, 0, 64, 48}}));
    EXPECT_EQ(shown.Show(picture), (std::vector<PixelRect>{{0, 0, 64, 48}}));
    picture.palette[9] = {1, 2, 3};
    EXPECT_EQ(shown.Show(picture), (std::vector<PixelRect>{{0, 0, 64, 48}}));
    shown.Forget();
    EXPECT_EQ(shown.Show(picture).size(), 1u);
}

}  // namespace
}  // namespace platform
