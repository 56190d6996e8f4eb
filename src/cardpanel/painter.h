#pragma once
// Drawing on the panel's own framebuffer with the graphics library's raster code and its
// 8x8 font; the library's global state (viewport, colours, text style) stays untouched.
#include <cstdint>
#include <string_view>

#include "cardpanel/layout.h"
#include "graph/raster.h"
#include "platform/framebuffer.h"

namespace cardpanel {

inline constexpr int kCharWidth = 8;

class Painter {
public:
    explicit Painter(platform::FrameBuffer& frame);

    void Fill(const Rect& area, std::uint8_t colour);
    void Outline(const Rect& area, std::uint8_t colour);
    void HorizontalLine(int left, int right, int y, std::uint8_t colour);
    // A filled circle with a rim of another colour.
    void Disc(Point centre, int radius, std::uint8_t fill, std::uint8_t rim);
    // Code page 852 text, glyph pixels only: the background shows between them.
    void Text(int x, int y, std::string_view text, std::uint8_t colour);
    void TextCentred(int centreX, int y, std::string_view text, std::uint8_t colour);
    void TextRight(int right, int y, std::string_view text, std::uint8_t colour);

private:
    graph::Canvas canvas_;
};

}  // namespace cardpanel
