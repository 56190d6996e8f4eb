#pragma once
// The graphics screen: one colour index (0..15) per pixel and the 16-entry palette.
#include <array>
#include <cstdint>
#include <vector>

namespace platform {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// The 16 colours of the EGA/VGA default palette; the text attributes use the same.
inline constexpr std::array<Rgb, 16> kDefaultPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

class FrameBuffer {
public:
    FrameBuffer() { Resize(640, 480); }

    void Resize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    std::uint8_t& At(int x, int y) { return pixels_[Index(x, y)]; }
    std::uint8_t At(int x, int y) const { return pixels_[Index(x, y)]; }
    void Fill(std::uint8_t colour);
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

    std::array<Rgb, 16> palette = kDefaultPalette;


private:
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y * width_ + x); }
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace platform
