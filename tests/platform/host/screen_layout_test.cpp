#include "platform/screen_layout.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ScreenLayout, KeepsFourByThreeCentredInAnyWindow) {
    const struct {
        int width, height;
        PixelRect screen;
    } cases[] = {
        {1280, 960, {0, 0, 1280, 960}},
        {1000, 600, {100, 0, 800, 600}},   // wide: bars left and right
        {640, 1000, {0, 260, 640, 480}},   // tall: bars above and below
        {641, 480, {0, 0, 640, 480}},      // an odd pixel stays black
        {0, 0, {0, 0, 1, 1}},              // a minimised window divides by nothing
    };
    for (const auto& c : cases) EXPECT_EQ(ScreenLayout(c.width, c.height).Screen(), c.screen) << c.width << "x" << c.height;
}

TEST(ScreenLayout, MapsWindowPixelsToImagePixels) {
    const ScreenLayout layout(1000, 600);  // screen at x 100..899, y 0..599
    const struct {
        int x, y, imageWidth, imageHeight;
        std::optional<ImagePoint> point;
    } cases[] = {
        {100, 0, 640, 400, ImagePoint{0, 0}},
        {899, 599, 640, 400, ImagePoint{639, 399}},
        // Text rows come from the 640x400 picture: window y 300 is line 200, row 12.
        {500, 300, 640, 400, ImagePoint{320, 200}},
        {500, 300, 640, 480, ImagePoint{320, 240}},
        {99, 300, 640, 400, std::nullopt},    // left bar
        {900, 300, 640, 400, std::nullopt},   // right bar
        {500, -1, 640, 400, std::nullopt},
        {500, 600, 640, 400, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(layout.ToImage(c.x, c.y, c.imageWidth, c.imageHeight), c.point) << c.x << "," << c.y;
    EXPECT_EQ(layout.ToImageClamped(20, -50, 640, 400), (ImagePoint{0, 0}));
    EXPECT_EQ(layout.ToImageClamped(990, 700, 640, 400), (ImagePoint{639, 399}));
}

TEST(ScreenLayout, PutsTheSidePanelBesideTheScreenAtItsScale) {
    const ScreenLayout layout(1280, 960, 160);  // 800x480 units: 1280x768, bars above and below
    EXPECT_EQ(layout.Screen(), (PixelRect{0, 96, 1024, 768}));
    EXPECT_EQ(layout.Panel(), (PixelRect{1024, 96, 256, 768}));
    EXPECT_EQ(layout.ToPanel(1024, 96), (ImagePoint{0, 0}));
    EXPECT_EQ(layout.ToPanel(1279, 863), (ImagePoint{159, 479}));
    EXPECT_EQ(layout.ToPanel(1023, 400), std::nullopt);  // the screen's last column
    EXPECT_EQ(layout.ToImage(1023, 400, 640, 480), (ImagePoint{639, 190}));
    EXPECT_EQ(layout.ToPanel(1100, 95), std::nullopt);   // the bar above
    EXPECT_EQ(ScreenLayout(1280, 960).ToPanel(1200, 400), std::nullopt);
    EXPECT_EQ(ScreenLayout(1280, 960).Panel().width, 0);
}

// The window at k times the native size scales everything by k, without a mixed pixel.
TEST(ScreenLayout, KnowsWholeMultiplesOfTheNativeSize) {
    const struct {
        int width, height, panel, scale;
    } cases[] = {
        {640, 480, 0, 1},     {1280, 960, 0, 2},  {1728, 960, 224, 2}, {2592, 1440, 224, 3},
        {1920, 1440, 0, 3},   {1728, 961, 224, 2},  // an odd line below stays black
        {1000, 600, 160, 0},  {1280, 960, 224, 0},  // the panel makes it smaller than 2x
        {1727, 960, 224, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScreenLayout(c.width, c.height, c.panel).WholeScale(), c.scale)
            << c.width << "x" << c.height << " panel " << c.panel;
}

}  // namespace
}  // namespace platform
