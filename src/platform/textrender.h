#pragma once
// Debian's console fonts and the text screen drawn with them, as the VGA drew it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/png.h"
#include "platform/screen.h"

namespace platform {

// A bitmap font with one 8-pixel-wide glyph per CP852 byte (rows top to bottom, bit 7 =
// leftmost pixel). Glyphs the font lacks get the nearest look-alike.
class ConsoleFont {
public:
    // Loads a PSF1/PSF2 font (gzip or plain) and maps its glyphs to CP852 through the
    // font's Unicode table. Returns nullopt with `error` set when it cannot.
    static std::optional<ConsoleFont> Load(const std::filesystem::path& file, std::string* error);
    // Debian's font of that height from console-setup (8 or 16); $DRONVIK_FONT overrides.
    static std::filesystem::path DefaultFile(int height);

    int Height() const { return height_; }
    const std::uint8_t* Glyph(std::uint8_t cp852) const { return &glyphs_[std::size_t{cp852} * static_cast<std::size_t>(height_)]; }

private:
    int height_ = 0;
    std::vector<std::uint8_t> glyphs_;  // 256 * height bytes
};

// The text screen as pixels: 640x400 for an 8x16 font. `blinkPhaseOn` shows blinking
// characters and the cursor; while off they are hidden, as on the real adapter.
// The same as colour indices of the 16-colour palette.
void RenderTextScreen(const TextScreen& screen, const ConsoleFont& font, bool blinkPhaseOn, FrameBuffer& out);
void RenderTextScreen(const TextScreen& screen, const ConsoleFont& font, bool blinkPhaseOn, RgbImage& out);
// Draws into `out`, which shows `shown` in its blink phase, only the cells that look
// different now: a blinking cursor costs one cell.
void RenderTextChanges(const TextScreen& screen, bool blinkPhaseOn, const TextScreen& shown, bool shownBlinkPhaseOn,
                       const ConsoleFont& font, FrameBuffer& out);

}  // namespace platform
