#pragma once
// The graphics screen: one colour index (0..15) per pixel and the 16-entry palette. It
// remembers where it was drawn on, so that a window compares and sends only those parts.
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
    // Drawing is remembered per band of this many lines: the columns drawn on in it.
    static constexpr int kBandLines = 16;
    struct Span {
        int left = 0, right = 0;  // columns [left, right)
        bool Empty() const { return left >= right; }
    };

    FrameBuffer() { Resize(640, 480); }

    // Both draw on the whole picture.
    void Resize(int width, int height);
    void Fill(std::uint8_t colour);
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    std::uint8_t At(int x, int y) const { return pixels_[Index(x, y)]; }
    void Set(int x, int y, std::uint8_t colour) {
        pixels_[Index(x, y)] = colour;
        Drawn(y, x, x + 1);
    }
    // Line y's pixels, for drawing on its columns [left, right).
    std::uint8_t* DrawRow(int y, int left, int right) {
        Drawn(y, left, right);
        return pixels_.data() + Index(0, y);
    }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

    // Where the picture was drawn on since the last call, one span per band; forgotten then.
    std::vector<Span> TakeDrawn();
    bool DrawnOn() const;

    std::array<Rgb, 16> palette = kDefaultPalette;

private:
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y * width_ + x); }
    void Drawn(int y, int left, int right) {
        Span& span = drawn_[static_cast<std::size_t>(y / kBandLines)];
        if (span.Empty()) {
            span = {left, right};
            return;
        }
        if (left < span.left) span.left = left;
        if (right > span.right) span.right = right;
    }
    void AllDrawn();

    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::vector<Span> drawn_;
};

}  // namespace platform
