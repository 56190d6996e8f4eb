/*
 * Turns a PSF console font into pixel rows for the 256 codes of code page 852 and paints text
 * screens with them as palette indices. Loading runs from file bytes through header and character
 * table to a PsfFont, from which GlyphFor picks or draws rows for each nonblank code. The finished
 * ConsoleFont holds just those rows, so the parsed fonts are dropped once Load returns. Rendering
 * reduces a cell to a CellLook and paints from that alone, which lets RenderTextChanges compare
 * two looks and leave equal cells untouched. It needs a buffer that already holds the earlier
 * screen.
 */
#include "platform/textrender.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#if __has_include(<zlib.h>)
#include <zlib.h>
#else
#include <fstream>
#include <sstream>
#endif
#include <unordered_map>
#include <unordered_set>

#include "platform/cp852.h"

namespace platform {
namespace {

// 4 MiB, counted after inflating, because a small gzip file can grow to many times its size.
constexpr std::size_t kMaxFontFileBytes = 4 << 20;

#if __has_include(<zlib.h>)
// The whole file, inflated when it is gzip; gzread passes plain files through unchanged.
std::optional<std::string> ReadMaybeGzip(const std::filesystem::path& file) {
    gzFile in = gzopen(file.c_str(), "rb");
    if (!in) return std::nullopt;
    std::string bytes;
    std::array<char, 16384> chunk{};
    int got = 0;
    while ((got = gzread(in, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0) {
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
        // Tested after each append, so memory goes past the limit by at most one chunk of 16384
        // bytes.
        if (bytes.size() > kMaxFontFileBytes) break;
    }
    // gzread reports an error with a negative count. Leaving the loop through the size limit keeps
    // the count positive, so the size has to be tested again here.
    const bool failed = got < 0 || bytes.size() > kMaxFontFileBytes;
    gzclose(in);
    if (failed) return std::nullopt;
    return bytes;
}
#else
// Builds without zlib (the browser's) are given their fonts inflated at build time.
std::optional<std::string> ReadMaybeGzip(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A file that did not open leaves the stream failed. The size is known only once the whole
    // file has been read.
    if (!in || bytes.str().size() > kMaxFontFileBytes) return std::nullopt;
    return bytes.str();
}
#endif

// Needs four bytes from `at` on, so callers check the size first. The cast to an unsigned byte
// stops values from 0x80 up from spreading their sign into the higher bits: 72 B5 4A 86 gives
// 0x864AB572.
std::uint32_t ReadLe32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{static_cast<std::uint8_t>(bytes[at + i])} << (8 * i);
    return value;
}

// A parsed PSF file: the glyph bitmaps and which glyph shows which character.
struct PsfFont {
    // The whole file is kept: glyphs are addressed by offset into it, not by pointer, so a PsfFont
    // can be moved.
    std::string bytes;
    int height = 0;
    std::size_t bytesPerRow = 1;
    std::size_t glyphCount = 0;
    std::size_t glyphBytes = 0;
    std::size_t glyphOffset = 0;
    // The values are below glyphCount, which FontRows relies on when it reads the bitmap.
    std::unordered_map<char32_t, std::size_t> glyphOf;
    // Characters listed after another one on their glyph: the font only approximates them
    // (the Latin-2 fonts show double box lines as single ones, triangles as arrows).
    std::unordered_set<char32_t> approximated;

    // The first listing of a character wins and also settles whether it is approximated. If glyph
    // 5 lists A then B, and glyph 9 starts with B, then B stays on glyph 5 and stays approximated.
    void Map(char32_t c, std::size_t glyph, bool first) {
        if (glyphOf.emplace(c, glyph).second && !first) approximated.insert(c);
    }
};

// PSF1 table: per glyph, UCS-2 words up to 0xFFFF; 0xFFFE starts combining sequences,
// which a single cell cannot use.
void ReadPsf1Table(const std::string& bytes, std::size_t at, PsfFont& font) {
    std::size_t glyph = 0;
    bool inSequence = false;
    bool first = true;
    // Only whole words are read, so an odd last byte is ignored. Entries beyond the last glyph are
    // ignored too, which keeps the mapped numbers within the font.
    for (; at + 1 < bytes.size() && glyph < font.glyphCount; at += 2) {
        const char16_t word = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                                    static_cast<std::uint8_t>(bytes[at + 1]) << 8);
        // The terminator counts a glyph even when nothing was listed for it. Skipping empty
        // entries would shift the characters of the glyphs that follow.
        if (word == 0xFFFF) {
            ++glyph;
            inSequence = false;
            first = true;
        } else if (word == 0xFFFE) {
            // Stays set until the glyph's terminator, since single characters come before the
            // sequences.
            inSequence = true;
        } else if (!inSequence) {
            font.Map(word, glyph, first);
            first = false;
        }
    }
}

// PSF2 table: per glyph, UTF-8 up to 0xFF; 0xFE starts combining sequences.
void ReadPsf2Table(const std::string& bytes, std::size_t at, PsfFont& font) {
    std::size_t glyph = 0;
    bool inSequence = false;
    bool first = true;
    while (at < bytes.size() && glyph < font.glyphCount) {
        const auto byte = static_cast<std::uint8_t>(bytes[at]);
        if (byte == 0xFF) {
            ++glyph;
            inSequence = false;
            first = true;
            ++at;
        } else if (byte == 0xFE) {
            inSequence = true;
            ++at;
        } else {
            // Neither 0xFE nor 0xFF occurs in UTF-8, so searching for them cannot cut a character
            // in two. The byte at `at` is neither, so the run is never empty and the outer loop
            // moves on.
            std::size_t end = bytes.find_first_of("\xFE\xFF", at);
            if (end == std::string::npos) end = bytes.size();
            const std::string_view run(bytes.data() + at, end - at);
            for (std::size_t pos = 0; pos < run.size();) {
                // DecodeUtf8 moves `pos` on; the loop has no step of its own.
                const char32_t c = DecodeUtf8(run, pos);
                // Sequences are still decoded to get past them. A skipped U+FFFD does not count as
                // the glyph's first character.
                if (inSequence || c == 0xFFFD) continue;
                font.Map(c, glyph, first);
                first = false;
            }
            at = end;
        }
    }
}

// Takes the fields from either header into one form, so that the code after the two branches need
// not know the format. Each failure sets `error` before returning nothing.
std::optional<PsfFont> ParsePsf(std::string fileBytes, std::string& error) {
    PsfFont font;
    font.bytes = std::move(fileBytes);
    const std::string& bytes = font.bytes;
    std::size_t tableAt = 0;
    bool hasTable = false;
    if (bytes.size() >= 4 && static_cast<std::uint8_t>(bytes[0]) == 0x36 && static_cast<std::uint8_t>(bytes[1]) == 0x04) {
        const auto mode = static_cast<std::uint8_t>(bytes[2]);
        font.height = static_cast<std::uint8_t>(bytes[3]);
        // PSF1 has no glyph count in its header: mode bit 0 chooses 512 over 256. Its glyphs are 8
        // pixels wide, one byte per row, so glyphBytes equals the height.
        font.glyphCount = (mode & 0x01) ? 512 : 256;
        font.glyphBytes = static_cast<std::size_t>(font.height);
        font.glyphOffset = 4;
        // Either of the two bits announces a character table.
        hasTable = (mode & 0x06) != 0;
    } else if (bytes.size() >= 32 && ReadLe32(bytes, 0) == 0x864AB572) {
        const std::uint32_t headerSize = ReadLe32(bytes, 8);
        const std::uint32_t width = ReadLe32(bytes, 28);
        // Limited before the conversion, so a huge unsigned value cannot turn into a negative int.
        // 64 still lies above the 32 rows accepted below, so such a font is refused.
        font.height = static_cast<int>(std::min<std::uint32_t>(ReadLe32(bytes, 24), 64));
        font.glyphCount = ReadLe32(bytes, 16);
        font.glyphBytes = ReadLe32(bytes, 20);
        font.glyphOffset = headerSize;
        // Rounds up to whole bytes. The widths accepted below, 1 to 8, all give 1.
        font.bytesPerRow = (width + 7) / 8;
        hasTable = (ReadLe32(bytes, 12) & 0x01) != 0;
        if (width == 0 || width > 8) {
            error = "not an 8-pixel-wide font";
            return std::nullopt;
        }
        // A glyph may take more bytes than its rows need, as FontRows steps by glyphBytes. With
        // fewer, its last rows would come from the next glyph.
        if (font.glyphBytes < font.bytesPerRow * static_cast<std::size_t>(font.height) || font.glyphCount > 65536) {
            error = "damaged font header";
            return std::nullopt;
        }
    } else {
        error = "not a PSF font";
        return std::nullopt;
    }
    if (font.height < 1 || font.height > 32) {
        error = "unsupported glyph height";
        return std::nullopt;
    }
    // The table follows the last bitmap: a PSF1 font of 256 glyphs with 16 rows has it at 4 + 256
    // * 16 = 4100. Ending exactly there is accepted and means an empty table.
    tableAt = font.glyphOffset + font.glyphCount * font.glyphBytes;
    if (tableAt > bytes.size()) {
        error = "font file is cut short";
        return std::nullopt;
    }
    // Without a table nothing is marked approximated, so TrueGlyph accepts these places. Glyphs
    // from 256 up get no character.
    if (!hasTable) {
        // Without a table the glyphs stand in their Latin-1 places.
        for (std::size_t glyph = 0; glyph < std::min<std::size_t>(font.glyphCount, 256); ++glyph)
            font.glyphOf.emplace(static_cast<char32_t>(glyph), glyph);
    } else if (bytes[0] == 0x36) {
        // The first byte is enough to tell the formats apart here, because a PSF2 file starts with
        // 0x72.
        ReadPsf1Table(bytes, tableAt, font);
    } else {
        ReadPsf2Table(bytes, tableAt, font);
    }
    return font;
}

// Characters that look close enough to stand in for one the font lacks, best first.
struct LookAlike {
    char32_t character;
    // Single characters in order of preference, not a string to show. The view points at a
    // literal, which lives as long as the program.
    std::u32string_view substitutes;
};

// An entry need not spell out the whole way down, because FindGlyph looks up the substitutes of
// substitutes. Some entries name each other, such as the two faces and the two notes.
constexpr LookAlike kLookAlikes[] = {
    // Letters of Central Europe fall back to the plain letter.
    {U'Ç', U"C"}, {U'ü', U"u"}, {U'é', U"e"}, {U'â', U"a"}, {U'ä', U"a"}, {U'ů', U"u"}, {U'ć', U"c"},
    {U'ç', U"c"}, {U'ł', U"l"}, {U'ë', U"e"}, {U'Ő', U"ÖO"}, {U'ő', U"öo"}, {U'î', U"i"}, {U'Ź', U"Z"},
    {U'Ä', U"A"}, {U'Ć', U"C"}, {U'É', U"E"}, {U'Ĺ', U"L"}, {U'ĺ', U"l"}, {U'ô', U"o"}, {U'ö', U"o"},
    {U'Ľ', U"L"}, {U'ľ', U"l"}, {U'Ś', U"S"}, {U'ś', U"s"}, {U'Ö', U"O"}, {U'Ü', U"U"}, {U'Ť', U"T"},
    {U'ť', U"t"}, {U'Ł', U"L"}, {U'č', U"c"}, {U'á', U"a"}, {U'í', U"i"}, {U'ó', U"o"}, {U'ú', U"u"},
    {U'Ą', U"A"}, {U'ą', U"a"}, {U'Ž', U"Z"}, {U'ž', U"z"}, {U'Ę', U"E"}, {U'ę', U"e"}, {U'ź', U"z"},
    {U'Č', U"C"}, {U'ş', U"s"}, {U'Á', U"A"}, {U'Â', U"A"}, {U'Ě', U"E"}, {U'Ş', U"S"}, {U'Ż', U"Z"},
    {U'ż', U"z"}, {U'Ă', U"A"}, {U'ă', U"a"}, {U'đ', U"d"}, {U'Đ', U"D"}, {U'Ď', U"D"}, {U'Ë', U"E"},
    {U'ď', U"d"}, {U'Ň', U"N"}, {U'Í', U"I"}, {U'Î', U"I"}, {U'ě', U"e"}, {U'Ţ', U"T"}, {U'Ů', U"U"},
    {U'Ó', U"O"}, {U'ß', U"B"}, {U'Ô', U"O"}, {U'Ń', U"N"}, {U'ń', U"n"}, {U'ň', U"n"}, {U'Š', U"S"},
    {U'š', U"s"}, {U'Ŕ', U"R"}, {U'Ú', U"U"}, {U'ŕ', U"r"}, {U'Ű', U"ÜU"}, {U'ý', U"y"}, {U'Ý', U"Y"},
    {U'ţ', U"t"}, {U'ű', U"üu"}, {U'Ř', U"R"}, {U'ř', U"r"},
    // Accents standing alone.
    {U'´', U"'"}, {U'˝', U"\""}, {U'˛', U","}, {U'ˇ', U"^"}, {U'˘', U"^"}, {U'¨', U"\""}, {U'˙', U"'"},
    {U'¸', U","}, {U'°', U"o"}, {U'¤', U"o"}, {U'×', U"x"}, {U'÷', U"-"}, {U'¬', U"-"}, {U'«', U"<"},
    {U'»', U">"}, {U'\u00AD', U"-"}, {U'\u00A0', U" "}, {U'§', U"S"}, {U'¶', U"P"},
    // Double-line boxes fall back to single lines, shades and blocks to each other.
    {U'╣', U"┤|"}, {U'║', U"│|"}, {U'╗', U"┐+"}, {U'╝', U"┘+"}, {U'╚', U"└+"}, {U'╔', U"┌+"},
    {U'╩', U"┴+"}, {U'╦', U"┬+"}, {U'╠', U"├+"}, {U'═', U"─="}, {U'╬', U"┼+"}, {U'│', U"|"},
    {U'─', U"-"}, {U'░', U"▒#"}, {U'▒', U"░#"},
    // PC glyphs of the control bytes.
    {U'↨', U"↕|"},
    {U'↑', U"^"}, {U'↓', U"v"}, {U'→', U">"}, {U'←', U"<"}, {U'↔', U"-"}, {U'♥', U"♦"},
    {U'■', U"█#"}, {U'∟', U"└L"}, {U'⌂', U"^"}, {U'‼', U"!"}, {U'•', U"·*"}, {U'◘', U"█"},
    {U'○', U"o"}, {U'◙', U"█"}, {U'☺', U"☻"}, {U'☻', U"☺"}, {U'♪', U"♫"}, {U'♫', U"♪"},
    {U'┐', U"+"}, {U'└', U"+"}, {U'┘', U"+"}, {U'┌', U"+"}, {U'┤', U"+"}, {U'├', U"+"},
    {U'┴', U"+"}, {U'┬', U"+"}, {U'┼', U"+"}, {U'█', U"#"},
};

// Empty when the character has no entry, which adds no candidates in FindGlyph.
std::u32string Substitutes(char32_t c) {
    for (const LookAlike& entry : kLookAlikes)
        if (entry.character == c) return std::u32string(entry.substitutes);
    return {};
}

// The glyph of a character or of its nearest look-alike, with a box-drawing or accented
// substitute's own substitutes tried too; the font's replacement glyph as the last resort.
std::optional<std::size_t> FindGlyph(const PsfFont& font, char32_t c) {
    // A queue searched breadth first: for ╣ it grows to ╣ ┤ |, and if ┤ is missing its + goes
    // behind the |. Direct substitutes are therefore tried before indirect ones.
    std::u32string candidates(1, c);
    // The limit of 16 ends the search for characters that name each other: ☺ and ☻ would otherwise
    // add one another for ever. The index stays valid while the string grows, where an iterator
    // might not.
    for (std::size_t i = 0; i < candidates.size() && i < 16; ++i) {
        if (auto found = font.glyphOf.find(candidates[i]); found != font.glyphOf.end()) return found->second;
        candidates += Substitutes(candidates[i]);
    }
    for (char32_t last : {char32_t{0xFFFD}, char32_t{'?'}})
        if (auto found = font.glyphOf.find(last); found != font.glyphOf.end()) return found->second;
    return std::nullopt;
}

using GlyphRows = std::vector<std::uint8_t>;

// A glyph of the font stretched to `height` rows (a companion 8-line glyph doubled in a
// 16-line cell).
GlyphRows FontRows(const PsfFont& font, std::size_t glyph, int height) {
    // Each row takes the font row at the same relative height. From 8 lines to 16, rows 0 and 1
    // both take font row 0, and rows 14 and 15 take font row 7.
    GlyphRows rows(static_cast<std::size_t>(height));
    const std::size_t source = font.glyphOffset + glyph * font.glyphBytes;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const std::size_t fontRow = row * static_cast<std::size_t>(font.height) / rows.size();
        rows[row] = static_cast<std::uint8_t>(font.bytes[source + fontRow * font.bytesPerRow]);
    }
    return rows;
}

// Nothing for an approximated character, although the font maps it. That lets GlyphFor try a drawn
// or companion glyph before settling for the approximation.
std::optional<std::size_t> TrueGlyph(const PsfFont& font, char32_t c) {
    const auto found = font.glyphOf.find(c);
    if (found == font.glyphOf.end() || font.approximated.contains(c)) return std::nullopt;
    return found->second;
}

// Where the font draws its single box lines, so that drawn double lines sit beside them.
struct LineGeometry {
    int row = 7;          // the scan line of ─
    int column = 3;       // leftmost pixel of │
    int thickness = 2;    // pixels across │
};

// Measures the font's own ─ and │ and keeps a default for whatever it cannot find. Approximated
// glyphs will do here, since only the position matters.
LineGeometry MeasureLines(const PsfFont& font) {
    LineGeometry lines;
    lines.row = font.height / 2 - 1;
    if (auto horizontal = font.glyphOf.find(U'─'); horizontal != font.glyphOf.end()) {
        const GlyphRows rows = FontRows(font, horizontal->second, font.height);
        // The first scan line set across all eight pixels counts. If there is none, the row just
        // above the middle stays, which is 7 in a 16-line font.
        if (auto full = std::find(rows.begin(), rows.end(), 0xFF); full != rows.end()) lines.row = static_cast<int>(full - rows.begin());
    }
    if (auto vertical = font.glyphOf.find(U'│'); vertical != font.glyphOf.end()) {
        // The top scan line is enough, because │ runs through the whole cell.
        const std::uint8_t bits = FontRows(font, vertical->second, font.height)[0];
        int first = 0;
        while (first < 8 && !(bits & (0x80 >> first))) ++first;
        int last = first;
        while (last + 1 < 8 && (bits & (0x80 >> (last + 1)))) ++last;
        // `first` is 8 when that scan line is blank, and the defaults then stay.
        if (first < 8) {
            lines.column = first;
            lines.thickness = last - first + 1;
        }
    }
    lines.row = std::clamp(lines.row, 1, font.height - 2);
    // Together with the thickness limit this keeps both lines of a double │ inside the cell. The
    // right one ends at column + 2 * thickness - 1, at most 4 + 4 - 1 = 7, and the left one starts
    // at column - 1, at least 0.
    lines.column = std::clamp(lines.column, 1, 4);
    lines.thickness = std::clamp(lines.thickness, 1, 2);
    return lines;
}

// The double-line box characters by the arms they have.
struct DoubleBox {
    char32_t character;
    bool up, down, left, right;
};
constexpr DoubleBox kDoubleBoxes[] = {
    {U'═', false, false, true, true}, {U'║', true, true, false, false}, {U'╔', false, true, false, true},
    {U'╗', false, true, true, false}, {U'╚', true, false, false, true}, {U'╝', true, false, true, false},
    {U'╠', true, true, false, true},  {U'╣', true, true, true, false},  {U'╦', false, true, true, true},
    {U'╩', true, false, true, true},  {U'╬', true, true, true, true},
};

// Two lines one pixel apart on either side of where the single line runs; each quarter of
// the cell gets a corner where both its arms exist, else the straight piece of the one arm.
GlyphRows DrawDoubleBox(const DoubleBox& box, const LineGeometry& lines, int height) {
    GlyphRows rows(static_cast<std::size_t>(height), 0);
    const int top = lines.row - 1, bottom = lines.row + 1;
    // With column 3 and thickness 2 the left line covers pixels 2 to 3 and the right one 5 to 6,
    // leaving pixel 4 empty between them.
    const int left0 = lines.column - 1, left1 = left0 + lines.thickness - 1;
    const int right0 = left1 + 2, right1 = right0 + lines.thickness - 1;
    auto horizontal = [&](int row, int x0, int x1) {
        // Pixels are added with OR, so pieces from different quarters can overlap without erasing
        // each other.
        for (int x = x0; x <= x1; ++x) rows[static_cast<std::size_t>(row)] |= static_cast<std::uint8_t>(0x80 >> x);
    };
    auto vertical = [&](int x0, int x1, int y0, int y1) {
        for (int y = y0; y <= y1; ++y) horizontal(y, x0, x1);
    };
    const int last = height - 1;
    // For ╔ in 16 lines, with lines.row 7 and the columns above, the upper right quarter draws row
    // 6 from pixel 2 and the lower left draws pixels 2 to 3 from row 6 down: the outer corner. The
    // lower right draws the inner corner at row 8, pixel 5. The upper left has no arms and stays
    // empty.
    for (bool upper : {true, false}) {
        const bool verticalArm = upper ? box.up : box.down;
        const int row = upper ? top : bottom;
        const int y0 = upper ? 0 : bottom, y1 = upper ? top : last;
        for (bool leftSide : {true, false}) {
            const bool horizontalArm = leftSide ? box.left : box.right;
            if (verticalArm && horizontalArm) {
                if (leftSide) {
                    vertical(left0, left1, y0, y1);
                    horizontal(row, 0, left1);
                } else {
                    vertical(right0, right1, y0, y1);
                    horizontal(row, right0, 7);
                }
            } else if (horizontalArm) {
                // A straight piece runs past the middle to the far vertical line, so that it meets
                // the outer corner drawn by the neighbouring quarter.
                if (leftSide) horizontal(row, 0, right1);
                else horizontal(row, left0, 7);
            } else if (verticalArm) {
                // Likewise runs on to the far horizontal line; stopping at the near one would
                // leave a notch in the outer corner.
                const int from = upper ? 0 : top, to = upper ? bottom : last;
                if (leftSide) vertical(left0, left1, from, to);
                else vertical(right0, right1, from, to);
            }
        }
    }
    return rows;
}

// Rows placed from `top`, for the block and arrow glyphs the PC's character ROM had.
GlyphRows Rows(int height, std::initializer_list<std::uint8_t> pattern, int top) {
    GlyphRows rows(static_cast<std::size_t>(height), 0);
    int row = top;
    for (std::uint8_t bits : pattern) {
        // Pattern rows outside the cell are dropped, so callers may place a pattern partly above
        // or below a short cell.
        if (row >= 0 && row < height) rows[static_cast<std::size_t>(row)] = bits;
        ++row;
    }
    return rows;
}

// Reverses the order of the pixels: 0xFE, a row starting at the left edge, becomes 0x7F, one
// ending at the right edge.
std::uint8_t Mirrored(std::uint8_t bits) {
    std::uint8_t out = 0;
    for (int x = 0; x < 8; ++x)
        if (bits & (1 << x)) out = static_cast<std::uint8_t>(out | (0x80 >> x));
    return out;
}

// Glyphs the console fonts lack or only approximate, drawn as the character ROM had them.
std::optional<GlyphRows> DrawnGlyph(char32_t c, int height, const LineGeometry& lines) {
    for (const DoubleBox& box : kDoubleBoxes)
        if (box.character == c) return DrawDoubleBox(box, lines, height);
    // Cells of 14 lines and more get the long patterns, shorter ones the squat patterns.
    const bool tall = height >= 14;
    const int middle = height / 2;
    GlyphRows rows(static_cast<std::size_t>(height), 0);
    // `to` is exclusive, and both ends are limited to the cell.
    auto fill = [&](int from, int to, std::uint8_t bits) {
        for (int row = std::max(from, 0); row < std::min(to, height); ++row) rows[static_cast<std::size_t>(row)] = bits;
    };
    switch (c) {
    // ▀ ends where ▄ begins, so the two fill a cell without gap or overlap. With an odd height ▄
    // gets the extra line.
    case U'▀': fill(0, middle, 0xFF); return rows;
    case U'▄': fill(middle, height, 0xFF); return rows;
    case U'▓':
        for (int row = 0; row < height; ++row) rows[static_cast<std::size_t>(row)] = row % 2 ? 0xDD : 0x77;
        return rows;
    case U'▬': fill(height * 9 / 16, height * 12 / 16, 0xFE); return rows;
    case U'►':
    case U'◄': {
        // In 16 lines the long pattern covers rows 2 to 12 with its tip on row 7; in 8 lines the
        // short one covers rows 0 to 6 with its tip on row 3.
        const GlyphRows right = tall ? Rows(height, {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFE, 0xF8, 0xF0, 0xE0, 0xC0, 0x80}, middle - 6)
                                     : Rows(height, {0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80}, middle - 4);
        if (c == U'►') return right;
        for (std::size_t row = 0; row < right.size(); ++row) rows[row] = Mirrored(right[row]);
        return rows;
    }
    case U'▲':
    case U'▼': {
        const GlyphRows up = tall ? Rows(height, {0x10, 0x38, 0x38, 0x7C, 0x7C, 0xFE, 0xFE}, middle - 3)
                                  : Rows(height, {0x10, 0x38, 0x7C, 0xFE, 0xFE}, middle - 3);
        if (c == U'▲') return up;
        // Turns the whole cell over, not just the pattern: in 16 lines ▲ covers rows 5 to 11 and ▼
        // rows 4 to 10.
        for (std::size_t row = 0; row < up.size(); ++row) rows[row] = up[up.size() - 1 - row];
        return rows;
    }
    case U'↕':
        return tall ? Rows(height, {0x18, 0x3C, 0x7E, 0x18, 0x18, 0x18, 0x7E, 0x3C, 0x18}, middle - 6)
                    : Rows(height, {0x18, 0x3C, 0x7E, 0x18, 0x18, 0x7E, 0x3C, 0x18}, 0);
    case U'↔': return Rows(height, {0x24, 0x66, 0xFF, 0x66, 0x24}, middle - 3);
    default: return std::nullopt;
    }
}

// What a byte shows: the font's own glyph, else one drawn by rule, else the companion
// font's, else the font's approximation or a look-alike.
std::optional<GlyphRows> GlyphFor(char32_t c, const PsfFont& font, const PsfFont* companion, const LineGeometry& lines) {
    // Whichever step succeeds, the result has font.height rows, the companion's being stretched to
    // fit. Load copies them into slots of exactly that size.
    if (auto glyph = TrueGlyph(font, c)) return FontRows(font, *glyph, font.height);
    if (auto drawn = DrawnGlyph(c, font.height, lines)) return drawn;
    if (companion) {
        if (auto glyph = TrueGlyph(*companion, c)) return FontRows(*companion, *glyph, font.height);
    }
    // Also accepts the approximated glyphs passed over above, and ends at the font's replacement
    // glyph or question mark. With neither, the code stays blank.
    if (auto similar = FindGlyph(font, c)) return FontRows(font, *similar, font.height);
    return std::nullopt;
}

std::optional<PsfFont> ReadPsf(const std::filesystem::path& file, std::string& error) {
    auto bytes = ReadMaybeGzip(file);
    if (!bytes) {
        error = "cannot read the file";
        return std::nullopt;
    }
    return ParsePsf(std::move(*bytes), error);
}

}  // namespace

// `error` may be null and is written only on failure. The message names the file along with the
// reason.
std::optional<ConsoleFont> ConsoleFont::Load(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<ConsoleFont> {
        if (error) *error = "cannot use the font " + file.string() + ": " + why;
        return std::nullopt;
    };
    std::string why;
    const auto psf = ReadPsf(file, why);
    if (!psf) return fail(why);
    // The Latin-2 fonts lack most PC symbols (card suits, faces, notes); the 8-line
    // Unicode font has them in the VGA style.
    const std::filesystem::path companionFile = DefaultFile(8);
    std::optional<PsfFont> companion;
    // A companion that cannot be read is no failure: it stays empty and GlyphFor skips that step.
    // When the font asked for is the companion itself, a second reading would add nothing.
    if (companionFile != file) companion = ReadPsf(companionFile, why);

    ConsoleFont font;
    font.height_ = psf->height;
    const auto height = static_cast<std::size_t>(psf->height);
    // One block with `height` bytes per code, the rows of a code starting at code * height: 65 *
    // 16 = 1040 for 'A' in a 16-line font. Codes that get no glyph keep the zeros and show as
    // blank.
    font.glyphs_.assign(256 * height, 0);
    const LineGeometry lines = MeasureLines(*psf);
    // Counts in an int because an 8-bit counter would wrap from 255 to 0 and never end.
    for (int byte = 0; byte < 256; ++byte) {
        const auto code = static_cast<std::uint8_t>(byte);
        // Byte 0 and the space are blank on the adapter whatever the font holds there.
        if (code == 0 || code == ' ') continue;
        if (auto rows = GlyphFor(Cp852GlyphToUnicode(code), *psf, companion ? &*companion : nullptr, lines))
            std::copy(rows->begin(), rows->end(), font.glyphs_.begin() + static_cast<std::ptrdiff_t>(code * height));
    }
    return font;
}

#ifndef DRONVIK_CONSOLE_FONTS
// A build that sets the folder has to set the suffix too, since the suffix gets its default only
// together with the folder's. The suffix must be a string literal, as it is joined to the font
// names at compile time.
#define DRONVIK_CONSOLE_FONTS "/usr/share/consolefonts/"
#define DRONVIK_CONSOLE_FONT_SUFFIX ".psf.gz"
#endif

std::filesystem::path ConsoleFont::DefaultFile(int height) {
    const std::filesystem::path folder = DRONVIK_CONSOLE_FONTS;
    // Returns before the environment is looked at, so DRONVIK_FONT never replaces the 8-line font,
    // which Load also uses as companion.
    if (height == 8) return folder / ("Uni2-VGA8" DRONVIK_CONSOLE_FONT_SUFFIX);
    // Taken as a complete path, not as a name within the folder. An empty value counts as not set.
    if (const char* chosen = std::getenv("DRONVIK_FONT"); chosen && *chosen) return chosen;
    return folder / ("Lat2-VGA16" DRONVIK_CONSOLE_FONT_SUFFIX);
}

namespace {

// What decides a cell's pixels: its character and colours, whether blinking hides it, and
// the first scan line of the cursor on it (none: the cell height).
struct CellLook {
    std::uint8_t ch, attr;
    bool hidden;
    int cursorTop;
    // Equal looks must mean equal pixels in the same font, as RenderTextChanges skips such cells.
    // Anything new that DrawCell depends on needs a field here, or changes to it would stay off
    // the screen.
    bool operator==(const CellLook&) const = default;
};

CellLook LookOf(const TextScreen& screen, int column, int row, bool blinkPhaseOn, int cellHeight) {
    const Cell& cell = screen.At(column, row);
    // The cursor shares the phase of blinking characters and shows while they do. So a cell is
    // never hidden and under the cursor at once.
    const bool cursorHere = screen.cursorVisible && blinkPhaseOn && column == screen.cursorColumn && row == screen.cursorRow;
    // The underline cursor covers the bottom two scan lines of the cell.
    const int cursorTop = !cursorHere ? cellHeight : screen.cursorShape == CursorShape::Block ? 0 : cellHeight - 2;
    // Bit 7 of the attribute means blinking, not a bright background.
    return {cell.ch, cell.attr, (cell.attr & 0x80) != 0 && !blinkPhaseOn, cursorTop};
}

void DrawCell(const CellLook& look, const ConsoleFont& font, int column, int row, FrameBuffer& out) {
    const int cellHeight = font.Height();
    const std::uint8_t foreground = look.attr & 0x0F;
    // The mask drops the blink bit, leaving eight background colours against sixteen foreground
    // ones: 0x9E is colour 14 on colour 1, blinking.
    const std::uint8_t background = (look.attr >> 4) & 0x07;
    const std::uint8_t* glyph = font.Glyph(look.ch);
    for (int line = 0; line < cellHeight; ++line) {
        const std::uint8_t bits = look.hidden ? 0 : glyph[line];
        const bool cursorLine = line >= look.cursorTop;
        // DrawRow is told which columns are about to be written, and the cell's own pixels start
        // column * 8 into what it returns. Writing outside the range given would bypass that
        // notice.
        std::uint8_t* pixel = out.DrawRow(row * cellHeight + line, column * 8, column * 8 + 8) + column * 8;
        // Cursor lines are solid foreground, so a block cursor covers the character completely.
        for (int x = 0; x < 8; ++x) pixel[x] = (cursorLine || (bits & (0x80 >> x))) ? foreground : background;
    }
}

}  // namespace

void RenderTextScreen(const TextScreen& screen, const ConsoleFont& font, bool blinkPhaseOn, FrameBuffer& out) {
    const int cellHeight = font.Height();
    const int width = TextScreen::kColumns * 8;
    // Resized only when the size is wrong, so a caller can keep passing the same buffer.
    if (out.Width() != width || out.Height() != TextScreen::kRows * cellHeight) out.Resize(width, TextScreen::kRows * cellHeight);
    out.palette = kDefaultPalette;
    for (int row = 0; row < TextScreen::kRows; ++row)
        for (int column = 0; column < TextScreen::kColumns; ++column)
            DrawCell(LookOf(screen, column, row, blinkPhaseOn, cellHeight), font, column, row, out);
}

// `out` must hold `shown` as drawn with the same font and shownBlinkPhaseOn. Only a wrong size is
// noticed and leads to a full drawing; another font of the same height would leave old glyphs in
// unchanged cells. The palette is left alone unless the whole screen is drawn.
void RenderTextChanges(const TextScreen& screen, bool blinkPhaseOn, const TextScreen& shown, bool shownBlinkPhaseOn,
                       const ConsoleFont& font, FrameBuffer& out) {
    const int cellHeight = font.Height();
    if (out.Width() != TextScreen::kColumns * 8 || out.Height() != TextScreen::kRows * cellHeight)
        return RenderTextScreen(screen, font, blinkPhaseOn, out);
    for (int row = 0; row < TextScreen::kRows; ++row)
        for (int column = 0; column < TextScreen::kColumns; ++column) {
            const CellLook look = LookOf(screen, column, row, blinkPhaseOn, cellHeight);
            // A moved cursor changes the look of both its old and its new cell, so the old one is
            // cleaned without special care. When only the phase flips, the cells redrawn are the
            // blinking ones and the visible cursor's.
            if (!(look == LookOf(shown, column, row, shownBlinkPhaseOn, cellHeight))) DrawCell(look, font, column, row, out);
        }
}

// Starts from an empty buffer on each call, so it always draws the whole screen and suits single
// pictures better than a running display.
void RenderTextScreen(const TextScreen& screen, const ConsoleFont& font, bool blinkPhaseOn, RgbImage& out) {
    FrameBuffer indices;
    RenderTextScreen(screen, font, blinkPhaseOn, indices);
    out = ImageOf(indices);
}

}  // namespace platform
