/*
 * Checks console fonts and the text screens drawn with them, pixel by pixel. Glyphs come from
 * ConsoleFont as one byte per row; small helpers turn them into pictures for failure messages and
 * into pixel counts, so the tests can judge shapes without fixing exact bitmaps. One group runs
 * over the default fonts of both heights, another writes its own small font files to a temporary
 * directory and loads them. The last group fills a TextScreen, renders it with the 16-line font
 * and reads colours back from the image, then compares step-by-step redrawing with a full one.
 */
#include "platform/textrender.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <functional>
#include <cstring>
#include <fstream>

#include "platform/cp852.h"

namespace platform {
namespace {

// The highest bit is the leftmost pixel, as on the screen: 0x81 gives "#......#".
std::string Bits(std::uint8_t row) {
    std::string out;
    for (int x = 0; x < 8; ++x) out += (row & (0x80 >> x)) ? '#' : '.';
    return out;
}

std::string GlyphPicture(const ConsoleFont& font, std::uint8_t byte) {
    std::string out;
    for (int row = 0; row < font.Height(); ++row) out += Bits(font.Glyph(byte)[row]) + "\n";
    return out;
}

int LitPixels(const ConsoleFont& font, std::uint8_t byte) {
    int lit = 0;
    for (int row = 0; row < font.Height(); ++row)
        for (int x = 0; x < 8; ++x) lit += (font.Glyph(byte)[row] >> x) & 1;
    return lit;
}

// The parameter is the font height. A failed ASSERT in SetUp keeps the test body from running, so
// no test reads glyphs from a font that did not load.
class DefaultFonts : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        std::string error;
        auto loaded = ConsoleFont::Load(ConsoleFont::DefaultFile(GetParam()), &error);
        ASSERT_TRUE(loaded) << error;
        font_ = std::move(*loaded);
    }
    ConsoleFont font_;
};

TEST_P(DefaultFonts, HaveTheRequestedHeight) { EXPECT_EQ(font_.Height(), GetParam()); }

TEST_P(DefaultFonts, LettersWithAccentsDifferFromThePlainLetter) {
    const int height = font_.Height();
    // Each literal becomes two code page bytes: the plain letter first, its accented form second.
    for (std::string_view pair : {"cč"_cp, "CČ"_cp, "zž"_cp, "sš"_cp, "uů"_cp, "oő"_cp}) {
        const auto plain = static_cast<std::uint8_t>(pair[0]), accented = static_cast<std::uint8_t>(pair[1]);
        EXPECT_GT(LitPixels(font_, plain), 0);
        EXPECT_NE(GlyphPicture(font_, plain), GlyphPicture(font_, accented)) << Cp852ToUtf8(pair);
        // The accent sits above the letter's body: more pixels in the upper rows.
        int upperPlain = 0, upperAccented = 0;
        // Integer half of the cell: rows 0 to 7 of the 16-line font, rows 0 to 3 of the 8-line
        // one.
        for (int row = 0; row < height / 2; ++row) {
            upperPlain += __builtin_popcount(font_.Glyph(plain)[row]);
            upperAccented += __builtin_popcount(font_.Glyph(accented)[row]);
        }
        EXPECT_GT(upperAccented, upperPlain) << Cp852ToUtf8(pair);
    }
}

TEST_P(DefaultFonts, DoubleBoxLinesAreDoubleAndJoinTheirNeighbours) {
    const int height = font_.Height();
    const std::uint8_t horizontal = 0xCD, vertical = 0xBA, topLeft = 0xC9, cross = 0xCE;
    int fullRows = 0;
    // Only a row of 0xFF reaches both cell edges, so two such rows mean two lines that run on into
    // the next cell without a gap.
    for (int row = 0; row < height; ++row) fullRows += font_.Glyph(horizontal)[row] == 0xFF;
    EXPECT_EQ(fullRows, 2) << GlyphPicture(font_, horizontal);
    // Comparing the rows with row 0 demands an equally thick bar from top to bottom; a gap or a
    // serif in some row would change the count.
    for (int row = 0; row < height; ++row)
        EXPECT_EQ(__builtin_popcount(font_.Glyph(vertical)[row]), __builtin_popcount(font_.Glyph(vertical)[0])) << GlyphPicture(font_, vertical);
    // 0x81 masks the outermost columns: the bar must stay clear of the cells beside it.
    EXPECT_EQ(font_.Glyph(vertical)[0] & 0x81, 0);
    // ║ below ╔ and ═ right of ╔ continue its lines.
    EXPECT_EQ(font_.Glyph(topLeft)[height - 1], font_.Glyph(vertical)[0]) << GlyphPicture(font_, topLeft);
    // Bit 0x01 is the rightmost column. In the rows where ═ runs, the corner must be lit there, or
    // a frame would show a break after its corner.
    for (int row = 0; row < height; ++row) {
        if (font_.Glyph(horizontal)[row] == 0xFF) {
            EXPECT_TRUE(font_.Glyph(topLeft)[row] & 0x01) << GlyphPicture(font_, topLeft);
        }
    }
    EXPECT_NE(GlyphPicture(font_, cross), GlyphPicture(font_, 0xC5)) << "╬ drawn as ┼";
}

// The strict chain from blank to full block keeps the shades apart from each other and from both
// extremes. A full block has 8 pixels in each row: 128 at height 16, 64 at height 8.
TEST_P(DefaultFonts, ShadesGetDarkerAndBlocksFillTheirHalf) {
    const int light = LitPixels(font_, 0xB0), medium = LitPixels(font_, 0xB1), dark = LitPixels(font_, 0xB2);
    EXPECT_LT(0, light);
    EXPECT_LT(light, medium);
    EXPECT_LT(medium, dark);
    EXPECT_LT(dark, 8 * font_.Height());
    EXPECT_EQ(LitPixels(font_, 0xDB), 8 * font_.Height());
    // Only the first and last rows are compared, which leaves open at which row exactly the halves
    // meet.
    EXPECT_EQ(font_.Glyph(0xDF)[0], 0xFF);                     // ▀
    EXPECT_EQ(font_.Glyph(0xDF)[font_.Height() - 1], 0x00);
    EXPECT_EQ(font_.Glyph(0xDC)[0], 0x00);                     // ▄
    EXPECT_EQ(font_.Glyph(0xDC)[font_.Height() - 1], 0xFF);
}

// The PC glyphs of control bytes: triangles point their way, arrows are not triangles.
TEST_P(DefaultFonts, ControlBytesShowThePcGlyphs) {
    auto widestRow = [&](std::uint8_t byte) {
        int widest = 0;
        for (int row = 0; row < font_.Height(); ++row) widest = std::max(widest, __builtin_popcount(font_.Glyph(byte)[row]));
        return widest;
    };
    // 0xF0 keeps the four left columns; the right half is LitPixels minus this.
    auto leftHalf = [&](std::uint8_t byte) {
        int lit = 0;
        for (int row = 0; row < font_.Height(); ++row) lit += __builtin_popcount(font_.Glyph(byte)[row] & 0xF0);
        return lit;
    };
    EXPECT_GE(widestRow(0x1E), 7) << GlyphPicture(font_, 0x1E);  // ▲ has a wide base
    EXPECT_NE(GlyphPicture(font_, 0x1E), GlyphPicture(font_, 0x18));  // ▲ is not ↑
    EXPECT_NE(GlyphPicture(font_, 0x1F), GlyphPicture(font_, 0x19));  // ▼ is not ↓
    // A triangle pointing right has its base on the left. The bounds are loose, to allow for
    // different drawings: with 16 pixels on the right, the left needs more than 2 * 16 / 3 = 10.
    // The triangle pointing left may have at most 3 pixels more on the left than on the right.
    EXPECT_GT(leftHalf(0x10), 2 * (LitPixels(font_, 0x10) - leftHalf(0x10)) / 3) << GlyphPicture(font_, 0x10);  // ►
    EXPECT_LT(leftHalf(0x11), LitPixels(font_, 0x11) - leftHalf(0x11) + 4) << GlyphPicture(font_, 0x11);       // ◄
    // The loop variable is an int so that a failure prints a number; a std::uint8_t would be
    // streamed as a character.
    for (int byte : {0x10, 0x11, 0x12, 0x18, 0x19, 0x1A, 0x1B, 0x1E, 0x1F}) EXPECT_GT(LitPixels(font_, static_cast<std::uint8_t>(byte)), 4) << byte;
    EXPECT_EQ(LitPixels(font_, 0x00), 0);
    EXPECT_EQ(LitPixels(font_, ' '), 0);
}

INSTANTIATE_TEST_SUITE_P(SixteenAndEight, DefaultFonts, ::testing::Values(16, 8));

TEST(ConsoleFontFile, TheLetterAHasItsShape) {
    auto font = ConsoleFont::Load(ConsoleFont::DefaultFile(16), nullptr);
    ASSERT_TRUE(font);
    const std::string a = GlyphPicture(*font, 'A');
    // Apex narrower than the legs; the crossbar is the widest row.
    int apex = -1, widest = 0, widestRow = -1;
    // The strict comparison keeps the first of several equally wide rows, while apex is the first
    // row with any pixel.
    for (int row = 0; row < 16; ++row) {
        const int lit = __builtin_popcount(font->Glyph('A')[row]);
        if (lit && apex < 0) apex = row;
        if (lit > widest) widest = lit, widestRow = row;
    }
    EXPECT_LE(__builtin_popcount(font->Glyph('A')[apex]), 2) << a;
    // With the apex in row 2, for example, the crossbar must be in row 6 or lower.
    EXPECT_GT(widestRow, apex + 3) << a;
    EXPECT_EQ(font->Glyph('A')[15], 0) << a;
}

class BrokenFontFiles : public ::testing::Test {
protected:
    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        const auto path = std::filesystem::path(::testing::TempDir()) / name;
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the caller loads it. A file left by an earlier run is overwritten.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(BrokenFontFiles, GiveOneLineErrorsInsteadOfAFont) {
    // At 16 bytes each, 256 glyphs need 4096 bytes; only 100 follow.
    std::string psf1Cut = "\x36\x04\x02\x10" + std::string(100, '\x55');  // 256 glyphs promised
    std::string psf2Wide(32, '\0');
    // A PSF2 header for 256 glyphs of 32 bytes, 16 high and 16 wide: two bytes per row. No glyph
    // data follows it, so the width has to be refused before the missing data is noticed, or the
    // message would be a different one.
    const std::uint32_t header[8] = {0x864AB572, 0, 32, 0, 256, 32, 16, 16};
    std::memcpy(psf2Wide.data(), header, sizeof header);
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"empty.psf", "", "not a PSF font"},
        {"text.psf", "hello, font", "not a PSF font"},
        {"cut.psf", psf1Cut, "cut short"},
        {"wide.psf", psf2Wide, "8-pixel-wide"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ConsoleFont::Load(Write(c.name, c.bytes), &error)) << c.name;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    std::string error;
    EXPECT_FALSE(ConsoleFont::Load("/nonexistent/font.psf.gz", &error));
    EXPECT_NE(error.find("/nonexistent/font.psf.gz"), std::string::npos) << error;
}

// A plain PSF2 file with a Unicode table: the glyph listed for 'č' is used for its byte,
// and the missing 'ž' is still drawn.
TEST_F(BrokenFontFiles, UnicodeTableOfAPlainPsf2FontIsFollowed) {
    // Flag 1 announces the Unicode table; then come 3 glyphs of 4 bytes each, 4 high and 8 wide.
    const std::uint32_t header[8] = {0x864AB572, 0, 32, 1, 3, 4, 4, 8};
    std::string bytes(32, '\0');
    std::memcpy(bytes.data(), header, sizeof header);
    // Each glyph repeats a single byte of its own, so reading row 0 is enough to tell which one
    // was chosen.
    bytes += std::string("\x11\x11\x11\x11", 4) + std::string("\x22\x22\x22\x22", 4) + std::string("\x33\x33\x33\x33", 4);
    // Table entries belong to glyphs by position, and 0xFF ends each entry; C4 8D is 'č' in UTF-8.
    bytes += "c\xFF" "\xC4\x8D\xFF" "z\xFF";  // glyph 0 'c', glyph 1 'č', glyph 2 'z'
    auto font = ConsoleFont::Load(Write("tiny.psf", bytes), nullptr);
    ASSERT_TRUE(font);
    ASSERT_EQ(font->Height(), 4);
    EXPECT_EQ(font->Glyph('c')[0], 0x11);
    EXPECT_EQ(font->Glyph(static_cast<std::uint8_t>("č"_cp[0]))[0], 0x22);
    EXPECT_GT(LitPixels(*font, static_cast<std::uint8_t>("ž"_cp[0])), 0);
}

TEST(ConsoleFontDefault, EnvironmentChoosesTheTextFontOnly) {
    setenv("DRONVIK_FONT", "/tmp/mine.psf", 1);
    EXPECT_EQ(ConsoleFont::DefaultFile(16), "/tmp/mine.psf");
    EXPECT_NE(ConsoleFont::DefaultFile(8), "/tmp/mine.psf");
    // Other tests in this process ask for the default 16-line font too; with the variable still
    // set they would be sent to this path.
    unsetenv("DRONVIK_FONT");
    EXPECT_NE(ConsoleFont::DefaultFile(16), "/tmp/mine.psf");
}

class RenderedScreen : public ::testing::Test {
protected:
    void SetUp() override {
        auto loaded = ConsoleFont::Load(ConsoleFont::DefaultFile(16), nullptr);
        ASSERT_TRUE(loaded);
        font_ = std::move(*loaded);
    }
    Rgb At(int x, int y) const { return image_.pixels[static_cast<std::size_t>(y * image_.width + x)]; }
    // Colours seen in one cell.
    std::vector<Rgb> CellColours(int column, int row, int firstLine = 0, int lastLine = 15) const {
        std::vector<Rgb> seen;
        for (int y = row * 16 + firstLine; y <= row * 16 + lastLine; ++y)
            for (int x = column * 8; x < column * 8 + 8; ++x)
                if (std::find(seen.begin(), seen.end(), At(x, y)) == seen.end()) seen.push_back(At(x, y));
        return seen;
    }
    void Render(bool blinkOn) { RenderTextScreen(screen_, font_, blinkOn, image_); }

    ConsoleFont font_;
    TextScreen screen_;
    RgbImage image_;
};

TEST_F(RenderedScreen, AttributeGivesForegroundAndBackgroundAtTheGlyphsPixels) {
    // The low four bits of the attribute are the foreground, the next three the background: 0x1E
    // is colour 14 on colour 1.
    screen_.At(10, 3) = {static_cast<std::uint8_t>('A'), 0x1E};  // yellow on blue
    screen_.At(79, 24) = {0xDB, 0x4F};                              // full block, white on red
    Render(true);
    // 80 columns of 8 pixels and 25 rows of 16. These are ASSERTs because At() does not check its
    // range.
    ASSERT_EQ(image_.width, 640);
    ASSERT_EQ(image_.height, 400);
    for (int line = 0; line < 16; ++line)
        for (int x = 0; x < 8; ++x) {
            // Cell (10,3) starts at pixel (80,48), and the mask walks its columns from the left.
            const bool lit = font_.Glyph('A')[line] & (0x80 >> x);
            EXPECT_EQ(At(80 + x, 48 + line), lit ? kDefaultPalette[14] : kDefaultPalette[1]) << x << "," << line;
        }
    EXPECT_EQ(At(639, 399), kDefaultPalette[15]);
    EXPECT_EQ(At(632, 384), kDefaultPalette[15]);
    EXPECT_EQ(At(0, 0), kDefaultPalette[0]);  // default cell: grey space on black
}

TEST_F(RenderedScreen, BlinkingCharacterHidesInTheOffPhaseOverItsBackground) {
    // The attribute is 0xAF. Taken as a bright background, bit 7 would give colour 10 instead of
    // 2.
    screen_.At(5, 5) = {static_cast<std::uint8_t>('W'), 0x80 | 0x2F};  // blinking white on green
    Render(true);
    EXPECT_EQ(CellColours(5, 5).size(), 2u);
    Render(false);
    EXPECT_EQ(CellColours(5, 5), std::vector<Rgb>{kDefaultPalette[2]});  // bit 7 is no bright background
}

TEST_F(RenderedScreen, CursorShapesAndPhases) {
    // A space lights no pixels itself, so any foreground colour found in this cell comes from the
    // cursor.
    screen_.At(7, 2) = {' ', 0x1E};
    screen_.cursorColumn = 7;
    screen_.cursorRow = 2;
    const std::vector<Rgb> background{kDefaultPalette[1]}, foreground{kDefaultPalette[14]};
    struct Case {
        bool visible;
        CursorShape shape;
        bool phaseOn;
        std::vector<Rgb> upperLines, bottomLines;
    } cases[] = {
        {true, CursorShape::Underline, true, background, foreground},
        {true, CursorShape::Block, true, foreground, foreground},
        {true, CursorShape::Block, false, background, background},
        {false, CursorShape::Block, true, background, background},
    };
    for (const Case& c : cases) {
        screen_.cursorVisible = c.visible;
        screen_.cursorShape = c.shape;
        Render(c.phaseOn);
        EXPECT_EQ(CellColours(7, 2, 0, 13), c.upperLines) << c.visible << int(c.shape) << c.phaseOn;
        EXPECT_EQ(CellColours(7, 2, 14, 15), c.bottomLines) << c.visible << int(c.shape) << c.phaseOn;
        EXPECT_EQ(CellColours(8, 2), std::vector<Rgb>{kDefaultPalette[0]});
    }
}

TEST_F(RenderedScreen, CursorOutsideTheScreenIsNotDrawn) {
    screen_.cursorVisible = true;
    screen_.cursorShape = CursorShape::Block;
    // Each position is one step beyond an edge. Computed as row * 80 + column without a range
    // check, (80,0) would land on cell (0,1) and (-1,3) on cell (79,2), so the cursor would appear
    // in a wrong place.
    for (auto [column, row] : {std::pair{80, 0}, {-1, 3}, {0, 25}}) {
        screen_.cursorColumn = column;
        screen_.cursorRow = row;
        Render(true);
        // The untouched screen is wholly black, so a single cursor pixel anywhere lowers the
        // count.
        EXPECT_EQ(std::count(image_.pixels.begin(), image_.pixels.end(), kDefaultPalette[0]), 640 * 400);
    }
}

// Drawing only what changed since the last picture gives the picture drawn whole, through
// typing, a moving cursor of either shape, blinking cells and both phases; and it draws no
// more than the cells that changed.
TEST_F(RenderedScreen, DrawingOnlyTheChangesGivesTheWholePicture) {
    // The changes build on each other: one screen goes through all of them in this order.
    const std::function<void(TextScreen&)> changes[] = {
        [](TextScreen& s) { s.At(3, 4) = {static_cast<std::uint8_t>('x'), 0x1E}; },
        [](TextScreen& s) { s.cursorVisible = true; },
        [](TextScreen& s) { s.cursorColumn = 40; },
        [](TextScreen& s) { s.cursorShape = CursorShape::Block; },
        [](TextScreen& s) { s.At(40, 0) = {static_cast<std::uint8_t>('W'), 0x80 | 0x2F}; },
        [](TextScreen&) {},  // only the phase turns
        [](TextScreen& s) { s.cursorRow = 24; },
        [](TextScreen& s) { s.cursorVisible = false; },
        [](TextScreen& s) { s.Clear({0xB0, 0x17}); },
    };
    FrameBuffer shown;
    RenderTextScreen(screen_, font_, true, shown);
    TextScreen before = screen_;
    bool phase = true;
    for (std::size_t step = 0; step < std::size(changes); ++step) {
        changes[step](screen_);
        // Even steps turn the phase and odd ones keep it: from on at the start, steps 0 and 1 are
        // drawn off, steps 2 and 3 on. Changes are thus met both with and without a turn.
        const bool nextPhase = step % 2 == 0 ? !phase : phase;
        // Drops the record of earlier drawing, so the spans taken below tell of this step alone.
        shown.TakeDrawn();
        RenderTextChanges(screen_, nextPhase, before, phase, font_, shown);
        // A new buffer for each step, so the reference holds nothing from an earlier picture.
        FrameBuffer whole;
        RenderTextScreen(screen_, font_, nextPhase, whole);
        // Stops at the first difference, since `shown` is carried on and a wrong pixel could spoil
        // the later steps as well.
        ASSERT_EQ(shown.Pixels(), whole.Pixels()) << "step " << step;
        int drawnBands = 0;
        for (const FrameBuffer::Span& span : shown.TakeDrawn()) drawnBands += !span.Empty();
        // The phase turns in this step too, yet the typed cell does not blink, so its band is the
        // only one that may be drawn.
        if (step == 0) {
            EXPECT_EQ(drawnBands, 1) << "one cell typed";
        }
        // Both must describe what `shown` now holds; the next step's differences are taken against
        // them.
        before = screen_;
        phase = nextPhase;
    }
}

}  // namespace
}  // namespace platform
