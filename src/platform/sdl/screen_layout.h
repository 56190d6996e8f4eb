#pragma once
// Where the emulated screen sits in the window: a 4:3 picture, as large as fits and centred,
// the way a VGA monitor showed both the 640x400 text mode and the 640x480 graphics mode.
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
    ScreenLayout(int windowWidth, int windowHeight);

    // The window area the emulated screen fills; bars around it stay black.
    PixelRect Screen() const { return screen_; }
    // The pixel of a width x height image under a window pixel, or nullopt outside it.
    std::optional<ImagePoint> ToImage(int windowX, int windowY, int imageWidth, int imageHeight) const;
    // The same, with points outside pulled to the nearest edge pixel.
    ImagePoint ToImageClamped(int windowX, int windowY, int imageWidth, int imageHeight) const;

private:
    PixelRect screen_;
};

}  // namespace platform
