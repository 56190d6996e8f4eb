/*
 * Fills the cell grid and reads it back as text. RowText keeps the raw CP852 bytes, one per
 * column, while ToUtf8 maps each to its glyph, so there a column may take several bytes.
 */
#include "platform/screen.h"

#include "platform/cp852.h"

namespace platform {

void TextScreen::Clear(Cell fill) {
    cells_.fill(fill);
}

std::string TextScreen::RowText(int row) const {
    std::string text(kColumns, ' ');
    for (int c = 0; c < kColumns; ++c) text[static_cast<std::size_t>(c)] = static_cast<char>(At(c, row).ch);
    return text;
}

std::string TextScreen::ToUtf8() const {
    std::string out;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) AppendUtf8(out, Cp852GlyphToUnicode(At(c, r).ch));
        out += '\n';
    }
    return out;
}

bool TextScreen::Blinks() const {
    if (cursorVisible) return true;
    for (const Cell& cell : cells_)
        if (cell.attr & 0x80) return true;
    return false;
}

}  // namespace platform
