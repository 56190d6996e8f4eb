#include "panel_fixture.h"

#include "graph/font8x8.h"

namespace cardpanel {
namespace {

// What a cell's text is drawn on: the colour of the pixel row above its glyphs, which no
// 8x8 glyph reaches and a bar behind the text covers.
std::uint8_t CellBackground(const platform::FrameBuffer& frame, int x, int y) { return frame.At(x, y - 1); }

}  // namespace

const platform::FrameBuffer& PanelTest::Drawn() {
    frame.Resize(panel.Width(), platform::SidePanel::kHeight);
    panel.Draw(frame);
    return frame;
}

std::string PanelTest::TextAt(int x, int y, int length) const {
    std::string text;
    for (int cell = 0; cell < length; ++cell, x += graph::kGlyphSize) {
        char found = '?';
        const std::uint8_t background = CellBackground(frame, x, y);
        // Printable glyphs first, so a blank cell reads as a space.
        for (int index = 0; index < 256 && found == '?'; ++index) {
            const int glyph = (index + ' ') % 256;
            bool same = true;
            for (int row = 0; row < graph::kGlyphSize && same; ++row)
                for (int column = 0; column < graph::kGlyphSize && same; ++column) {
                    const bool ink = graph::kDefaultFont[static_cast<std::size_t>(glyph * graph::kGlyphSize + row)] &
                                     (0x80 >> column);
                    same = ink == (frame.At(x + column, y + row) != background);
                }
            if (same) found = static_cast<char>(glyph);
        }
        text += found;
    }
    return text;
}

std::uint8_t PanelTest::TextColourAt(int x, int y) const {
    const std::uint8_t background = CellBackground(frame, x, y);
    for (int row = 0; row < graph::kGlyphSize; ++row)
        for (int column = 0; column < graph::kGlyphSize; ++column)
            if (frame.At(x + column, y + row) != background) return frame.At(x + column, y + row);
    return background;
}

}  // namespace cardpanel
