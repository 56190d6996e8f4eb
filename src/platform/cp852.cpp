/*
 * Converts text between CP852 and UTF-8 through Unicode, and capitalises CP852 bytes by a table
 * built at compile time. Both conversions work character by character on the header's lookup
 * functions.
 */
#include "platform/cp852.h"

namespace platform {
namespace {

constexpr char32_t LatinCapital(char32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    // Here capitals are even and their small letters follow; in the ranges below capitals are odd.
    // So U+0161 gives U+0160, but U+017E gives U+017D.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~char32_t{1};
    if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && c % 2 == 0) return c - 1;
    return c;
}

constexpr std::array<char, 256> kCapitals = [] {
    std::array<char, 256> capitals{};
    for (int b = 0; b < 256; ++b) {
        // Byte 0xE7 goes to U+0161, then U+0160, then 0xE6. A capital the code page lacks leaves
        // the byte unchanged.
        const auto capital = UnicodeToCp852(LatinCapital(Cp852ToUnicode(static_cast<std::uint8_t>(b))));
        capitals[static_cast<std::size_t>(b)] = static_cast<char>(capital.value_or(static_cast<std::uint8_t>(b)));
    }
    return capitals;
}();

}  // namespace

char Cp852Upper(char c) { return kCapitals[static_cast<unsigned char>(c)]; }

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+0161 becomes 0xC5 0xA1: the top five bits, then the low six.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Utf8ToCp852(std::string_view utf8, char replacement) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // DecodeUtf8 advances pos by at least one byte, so the loop ends even on invalid input.
        auto byte = UnicodeToCp852(DecodeUtf8(utf8, pos));
        out += byte ? static_cast<char>(*byte) : replacement;
    }
    return out;
}

std::string Cp852ToUtf8(std::string_view cp852) {
    std::string out;
    out.reserve(cp852.size());
    for (char ch : cp852) AppendUtf8(out, Cp852ToUnicode(static_cast<std::uint8_t>(ch)));
    return out;
}

}  // namespace platform
