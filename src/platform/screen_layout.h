#pragma once
// Where the emulated screen sits in the window: a 4:3 picture, as large as fits and centred,
// the way a VGA monitor showed both the 640x400 text mode and the 640x480 graphics mode,
// with the side panel (if any) beside it at the same scale.
#include <optional>

namespace platform {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

struct ImagePoint {
    int x = 0, y = 0;
    bool operator==(const ImagePoint&) const = default;
};

class ScreenLayout {
public:
    // `panelWidth` is the side panel's width in pixels of the 640x480 scale; 0 for none.
    ScreenLayout(int windowWidth, int windowHeight, int panelWidth = 0);

    // The window areas the emulated screen and the panel fill; bars around stay black.
    PixelRect Screen() const { return screen_; }
    PixelRect Panel() const { return panel_; }
    // k when the screen and the panel fill exactly k times their native size, else 0.
    int WholeScale() const;
    // The pixel of a width x height image under a window pixel, or nullopt outside it.
    std::optional<ImagePoint> ToImage(int windowX, int windowY, int imageWidth, int imageHeight) const;
    // The same, with points outside pulled to the nearest edge pixel.
    ImagePoint ToImageClamped(int windowX, int windowY, int imageWidth, int imageHeight) const;
    // The panel pixel under a window pixel, or nullopt off the panel.
    std::optional<ImagePoint> ToPanel(int windowX, int windowY) const;

private:
    PixelRect screen_;
    PixelRect panel_;
    int panelWidth_;
};

}  // namespace platform
