// Writes the graphics library's built-in 8x8 font as a C++ source, from Debian's 8x8
// console font, so the program needs no font file at run time.
//   fontmaker OUTPUT.cpp [FONTFILE]
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/textrender.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: fontmaker OUTPUT.cpp [FONTFILE]\n";
        return 2;
    }
    const std::filesystem::path source = argc == 3 ? std::filesystem::path(argv[2]) : platform::ConsoleFont::DefaultFile(8);
    std::string error;
    const std::optional<platform::ConsoleFont> font = platform::ConsoleFont::Load(source, &error);
    if (!font) {
        std::cerr << "fontmaker: " << source << ": " << error << "\n";
        return 1;
    }
    if (font->Height() != 8) {
        std::cerr << "fontmaker: " << source << " is not an 8x8 font\n";
        return 1;
    }
    std::ofstream out(argv[1]);
    out << "// Made by tools/fontmaker from " << source.filename().string() << "; do not edit.\n"
        << "#include \"graph/font8x8.h\"\n\nnamespace graph {\n\n"
        << "const std::array<std::uint8_t, 256 * kGlyphSize> kDefaultFont = {{\n";
    for (int character = 0; character < 256; ++character) {
        const std::uint8_t* rows = font->Glyph(static_cast<std::uint8_t>(character));
        out << "   ";
        for (int row = 0; row < 8; ++row) {
            char hex[8];
            std::snprintf(hex, sizeof hex, " 0x%02X,", rows[row]);
            out << hex;
        }
        out << "  // " << character << "\n";
    }
    out << "}};\n\n}  // namespace graph\n";
    if (!out) {
        std::cerr << "fontmaker: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
