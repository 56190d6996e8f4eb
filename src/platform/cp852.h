#pragma once
// Code page 852 text. Every text inside the program is CP852 bytes; the source spells
// them in UTF-8 and the `_cp` literal converts them at compile time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Unicode of the CP852 bytes 0x80..0xFF.
inline constexpr std::array<char16_t, 128> kCp852High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7, 0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE,
    0x0179, 0x00C4, 0x0106, 0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A, 0x015B, 0x00D6,
    0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D,
    0x017E, 0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x011A, 0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE, 0x011B, 0x2518, 0x250C,
    0x2588, 0x2584, 0x0162, 0x016E, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161,
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4, 0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0};

// What the display adapter shows for the control bytes 0x00..0x1F and 0x7F (the glyphs
// of the PC's character ROM: arrows, card suits, ...).
inline constexpr std::array<char16_t, 32> kPcControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
inline constexpr char16_t kPcGlyph7F = 0x2302;

// Unicode for a byte as text (control bytes are plain control characters).
constexpr char32_t Cp852ToUnicode(std::uint8_t byte) {
    return byte < 0x80 ? char32_t{byte} : char32_t{kCp852High[byte - 0x80]};
}

// Unicode of the glyph the screen shows for a byte (control bytes as PC glyphs).
constexpr char32_t Cp852GlyphToUnicode(std::uint8_t byte) {
    if (byte < 0x20) return kPcControlGlyphs[byte];
    if (byte == 0x7F) return kPcGlyph7F;
    return Cp852ToUnicode(byte);
}

// The CP852 byte of a Unicode character, if the code page has it. PC glyphs of the
// control bytes map back to their bytes as well.
constexpr std::optional<std::uint8_t> UnicodeToCp852(char32_t c) {
    if (c < 0x80) return static_cast<std::uint8_t>(c);
    for (std::size_t i = 0; i < kCp852High.size(); ++i)
        if (kCp852High[i] == c) return static_cast<std::uint8_t>(0x80 + i);
    for (std::size_t i = 1; i < kPcControlGlyphs.size(); ++i)
        if (kPcControlGlyphs[i] == c) return static_cast<std::uint8_t>(i);
    if (c == kPcGlyph7F) return std::uint8_t{0x7F};
    return std::nullopt;
}

// Decodes one UTF-8 sequence at `pos`, advancing it; invalid bytes decode as U+FFFD.
constexpr char32_t DecodeUtf8(std::string_view s, std::size_t& pos) {
    const auto b0 = static_cast<unsigned char>(s[pos++]);
    if (b0 < 0x80) return b0;
    int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    char32_t c = b0 & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        if (pos >= s.size() || (static_cast<unsigned char>(s[pos]) & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (static_cast<unsigned char>(s[pos++]) & 0x3F);
    }
    return c;
}

void AppendUtf8(std::string& out, char32_t c);

// The capital of a CP852 byte as Unicode pairs a Latin letter with its capital (š gives Š);
// every other byte stays. Names and hot keys compare in capitals.
char Cp852Upper(char c);

// Conversions at the edges (files of the host, script text, screen dumps). Characters
// the code page lacks become `replacement`.
std::string Utf8ToCp852(std::string_view utf8, char replacement = '?');
std::string Cp852ToUtf8(std::string_view cp852);

// Compile-time literal: "Pomoč"_cp is a CP852 string_view of static storage.
template <std::size_t N>
struct Utf8Literal {
    char text[N]{};
    consteval Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
};

template <Utf8Literal L>
struct Cp852Literal {
    static constexpr auto Convert() {
        struct Result {
            std::array<char, sizeof(L.text)> bytes{};
            std::size_t size = 0;
        } r;
        std::string_view s(L.text, sizeof(L.text) - 1);
        std::size_t pos = 0;
        while (pos < s.size()) {
            auto byte = UnicodeToCp852(DecodeUtf8(s, pos));
            if (!byte) throw "character not in code page 852";
            r.bytes[r.size++] = static_cast<char>(*byte);
        }
        return r;
    }
    static constexpr auto value = Convert();
};

template <Utf8Literal L>
consteval std::string_view operator""_cp() {
    return {Cp852Literal<L>::value.bytes.data(), Cp852Literal<L>::value.size};
}

}  // namespace platform

using platform::operator""_cp;
