/*
 * Draws shapes and text for the panel through a graph::Canvas clipped to the whole framebuffer.
 * Rectangles go to the canvas as inclusive corners, hence the use of Right() and Bottom(). Centred
 * and right-aligned text only work out a start column and leave the glyphs to Text.
 */
#include "cardpanel/painter.h"

#include <cmath>

#include "graph/font8x8.h"

namespace cardpanel {
namespace {

constexpr std::uint16_t kSolidLine = 0xFFFF;

int TextWidth(std::string_view text) { return static_cast<int>(text.size()) * kCharWidth; }

}  // namespace

Painter::Painter(platform::FrameBuffer& frame)
    : canvas_(frame, graph::ClipRect{0, 0, frame.Width() - 1, frame.Height() - 1}) {}

void Painter::Fill(const Rect& area, std::uint8_t colour) {
    // The raster code would swap the corners of an empty area and paint two columns.
    if (area.width <= 0 || area.height <= 0) return;
    canvas_.FillSolid(area.left, area.top, area.Right(), area.Bottom(), colour);
}

void Painter::Outline(const Rect& area, std::uint8_t colour) {
    canvas_.Line(area.left, area.top, area.Right(), area.top, kSolidLine, 1, colour);
    canvas_.Line(area.left, area.Bottom(), area.Right(), area.Bottom(), kSolidLine, 1, colour);
    canvas_.Line(area.left, area.top, area.left, area.Bottom(), kSolidLine, 1, colour);
    canvas_.Line(area.Right(), area.top, area.Right(), area.Bottom(), kSolidLine, 1, colour);
}

void Painter::HorizontalLine(int left, int right, int y, std::uint8_t colour) {
    canvas_.Line(left, y, right, y, kSolidLine, 1, colour);
}

void Painter::Disc(Point centre, int radius, std::uint8_t fill, std::uint8_t rim) {
    for (int dy = -radius; dy <= radius; ++dy) {
        // Half the width of this row of the circle: at radius 6 the middle row reaches 6 pixels
        // each way, the top row 0. The rim is drawn last, over the edge of the fill.
        const int dx = static_cast<int>(std::sqrt(static_cast<double>(radius * radius - dy * dy)));
        canvas_.FillSolid(centre.x - dx, centre.y + dy, centre.x + dx, centre.y + dy, fill);
    }
    canvas_.Arc(centre.x, centre.y, 0, 360, radius, radius, 1, rim);
}

void Painter::Text(int x, int y, std::string_view text, std::uint8_t colour) {
    for (const char character : text) {
        // The cast to unsigned char comes first, since letters from 0x80 up would give a negative
        // index where char is signed.
        const auto glyph = static_cast<std::size_t>(static_cast<unsigned char>(character)) * graph::kGlyphSize;
        for (int row = 0; row < graph::kGlyphSize; ++row) {
            const std::uint8_t bits = graph::kDefaultFont[glyph + static_cast<std::size_t>(row)];
            // The top bit of a glyph row is its leftmost pixel.
            for (int column = 0; column < kCharWidth; ++column)
                if (bits & (0x80 >> column)) canvas_.Plot(x + column, y + row, colour);
        }
        x += kCharWidth;
    }
}

void Painter::TextCentred(int centreX, int y, std::string_view text, std::uint8_t colour) {
    Text(centreX - TextWidth(text) / 2, y, text, colour);
}

void Painter::TextRight(int right, int y, std::string_view text, std::uint8_t colour) {
    // Here right is the last column used: three characters ending at 215 start at 216 - 24 = 192.
    Text(right + 1 - TextWidth(text), y, text, colour);
}

}  // namespace cardpanel
