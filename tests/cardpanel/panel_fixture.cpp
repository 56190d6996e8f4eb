#include "panel_fixture.h"

#include "graph/font8x8.h"

namespace cardpanel {

const platform::FrameBuffer& PanelTest::Drawn() {
    frame.Resize(panel.Width(), platform::SidePanel::kHeight);
    panel.Draw(frame);
    return frame;
}

std::string PanelTest::TextAt(int x, int y, int length) const {
    std::string text;
    for (int cell = 0; cell < length; ++cell, x += graph::kGlyphSize) {
        char found = '?';
        // Printable glyphs first, so a blank cell reads as a space.
        for (int index = 0; index < 256 && found == '?'; ++index) {
            const int glyph = (index + ' ') % 256;
            bool same = true;
            for (int row = 0; row < graph::kGlyphSize && same; ++row)
                for (int column = 0; column < graph::kGlyphSize && same; ++column) {
                    const bool ink = graph::kDefaultFont[static_cast<std::size_t>(glyph * graph::kGlyphSize + row)] &
                                     (0x80 >> column);
                    same = ink == (frame.At(x + column, y + row) != 0);
                }
            if (same) found = static_cast<char>(glyph);
        }
        text += found;
    }
    return text;
}

std::uint8_t PanelTest::TextColourAt(int x, int y) const {
    for (int row = 0; row < graph::kGlyphSize; ++row)
        for (int column = 0; column < graph::kGlyphSize; ++column)
            if (frame.At(x + column, y + row)) return frame.At(x + column, y + row);
    return 0;
}

}  // namespace cardpanel
