/*
 * Converts between BIOS key codes, the key names of scripts and typed characters. Codes that
 * follow a rule (letters, Alt-digits, F-keys) are computed by small helpers, and those that follow
 * none sit in one name table. KeyCodeFromName and KeyName both search that table first and then
 * fall back on the helpers, so a change to a rule has to be made in both directions. TypedKey
 * stands apart: it joins a code page byte to the scan code of its key.
 */
#include "platform/keys.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <utility>

#include "platform/cp852.h"

namespace platform {
namespace {

// Scan codes of the letter keys, A..Z, on the PC keyboard.
constexpr std::array<std::uint8_t, 26> kLetterScans = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                       0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                       0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Read in both directions, and the first match wins: two names for one code would both parse, but
// KeyName would print the earlier one. Names with a prefix, such as "Shift-Tab", are stored whole
// because their codes can't be built from prefix and key.
constexpr std::pair<std::string_view, KeyCode> kNamedKeys[] = {
    {"Esc", kbEsc},           {"Enter", kbEnter},         {"Ctrl-Enter", kbCtrlEnter},
    {"Tab", kbTab},           {"Shift-Tab", kbShiftTab},  {"Backspace", kbBack},
    {"Ctrl-Backspace", kbCtrlBack}, {"Alt-Backspace", kbAltBack}, {"Space", kbSpace},
    {"Up", kbUp},             {"Down", kbDown},           {"Left", kbLeft},
    {"Right", kbRight},       {"Home", kbHome},           {"End", kbEnd},
    {"PgUp", kbPgUp},         {"PgDn", kbPgDn},           {"Ins", kbIns},
    {"Del", kbDel},           {"Ctrl-Left", kbCtrlLeft},  {"Ctrl-Right", kbCtrlRight},
    {"Ctrl-Home", kbCtrlHome}, {"Ctrl-End", kbCtrlEnd},   {"Ctrl-PgUp", kbCtrlPgUp},
    {"Ctrl-PgDn", kbCtrlPgDn}, {"Ctrl-Ins", kbCtrlIns},   {"Shift-Ins", kbShiftIns},
    {"Ctrl-Del", kbCtrlDel},  {"Shift-Del", kbShiftDel},  {"Alt-Space", kbAltSpace},
    {"Gray-", kbGrayMinus},   {"Gray+", kbGrayPlus},
};

// Scan codes of the digit row: 1..9 are 0x02..0x0A, 0 is 0x0B.
std::uint8_t DigitScan(char digit) { return static_cast<std::uint8_t>(digit == '0' ? 0x0B : digit - '0' + 1); }

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// One or two digits and nothing else; the length limit also keeps the sum from overflowing. A
// leading zero passes, so "01" is 1.
std::optional<int> SmallNumber(std::string_view s) {
    if (s.empty() || s.size() > 2) return std::nullopt;
    int n = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

// Either case finds the same key: 'x' and 'X' both give index 23, scan code 0x2D. Anything but a
// letter gives 0, which TypedKey relies on for punctuation.
std::uint8_t LetterScan(char letter) {
    const int i = std::toupper(static_cast<unsigned char>(letter)) - 'A';
    return (i >= 0 && i < 26) ? kLetterScans[static_cast<std::size_t>(i)] : 0;
}

KeyCode AltDigit(int digit) {
    // Digit 1 gives 0x7800 and 9 gives 0x8000; 0 comes after 9, as on the keyboard's digit row,
    // and so needs its own value.
    return static_cast<KeyCode>((digit == 0 ? 0x81 : 0x77 + digit) << 8);
}

// Each modifier has its own run of ten scan codes. The later tests override the earlier, so Alt
// beats Ctrl and Ctrl beats Shift. Ctrl with 5 gives 0x5E + 4, that is 0x6200. The number isn't
// checked here; callers keep it within 1..10.
KeyCode FunctionKey(int number, std::uint8_t modifier) {
    int base = 0x3B;
    if (modifier & (kbLeftShift | kbRightShift)) base = 0x54;
    if (modifier & kbCtrlShift) base = 0x5E;
    if (modifier & kbAltShift) base = 0x68;
    return static_cast<KeyCode>((base + number - 1) << 8);
}

char AltLetterOf(KeyCode code) {
    // An Alt-letter has no character byte; with one, the same scan code means a typed letter or a
    // Ctrl-letter.
    if ((code & 0xFF) != 0) return 0;
    const auto scan = static_cast<std::uint8_t>(code >> 8);
    for (std::size_t i = 0; i < kLetterScans.size(); ++i)
        if (kLetterScans[i] == scan) return static_cast<char>('A' + i);
    return 0;
}

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    for (auto [n, code] : kNamedKeys)
        if (n == name) return code;
    std::uint8_t modifier = 0;
    std::string_view rest = name;
    // One prefix at most is taken off, so "Ctrl-Alt-X" leaves "Alt-X", which matches nothing
    // below.
    if (StartsWith(rest, "Alt-")) modifier = kbAltShift, rest.remove_prefix(4);
    else if (StartsWith(rest, "Ctrl-")) modifier = kbCtrlShift, rest.remove_prefix(5);
    else if (StartsWith(rest, "Shift-")) modifier = kbLeftShift, rest.remove_prefix(6);
    // The length test lets "Alt-F" go on to the letters instead of failing as a function key
    // without a number.
    if (rest.size() >= 2 && rest[0] == 'F') {
        if (auto n = SmallNumber(rest.substr(1)); n && *n >= 1 && *n <= 10) return FunctionKey(*n, modifier);
        return std::nullopt;
    }
    // Capitals only, and only with Alt or Ctrl: "X" and "Shift-X" give nullopt.
    if (rest.size() == 1 && std::isupper(static_cast<unsigned char>(rest[0]))) {
        if (modifier == kbAltShift) return AltLetter(rest[0]);
        if (modifier == kbCtrlShift) return CtrlLetter(rest[0]);
    }
    if (rest.size() == 1 && std::isdigit(static_cast<unsigned char>(rest[0])) && modifier == kbAltShift)
        return AltDigit(rest[0] - '0');
    return std::nullopt;
}

std::string KeyName(KeyCode code) {
    for (auto [n, c] : kNamedKeys)
        if (c == code) return std::string(n);
    const int scan = code >> 8;
    struct Range { int first; const char* prefix; };
    // The runs are ten codes long and don't overlap, so at most one fits: 0x6200 lies 4 above 0x5E
    // and becomes "Ctrl-F5".
    for (auto [first, prefix] : {Range{0x3B, ""}, Range{0x54, "Shift-"}, Range{0x5E, "Ctrl-"}, Range{0x68, "Alt-"}})
        if ((code & 0xFF) == 0 && scan >= first && scan < first + 10)
            return std::string(prefix) + "F" + std::to_string(scan - first + 1);
    if (char letter = AltLetterOf(code)) return std::string("Alt-") + letter;
    for (int d = 0; d <= 9; ++d)
        if (code == AltDigit(d)) return "Alt-" + std::to_string(d);
    const char low = static_cast<char>(code & 0xFF);
    // The scan code has to agree with the control character. 0x2E03 is Ctrl-C, since 3 stands for
    // C and 0x2E is its key; the 0x0D of Enter would be M, but its scan code 0x1C isn't that of M.
    if (low >= 1 && low <= 26 && LetterScan(static_cast<char>('A' + low - 1)) == scan)
        return std::string("Ctrl-") + static_cast<char>('A' + low - 1);
    // Six characters and the terminator fit. KeyCodeFromName doesn't read this form back.
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", code);
    return hex;
}

std::optional<KeyCode> TypedKey(char32_t character) {
    if (character < 0x20 || character == 0x7F) return std::nullopt;
    const auto byte = UnicodeToCp852(character);
    // The PC glyphs of control bytes map back to those bytes; typing cannot give them.
    if (!byte || *byte < 0x20 || *byte == 0x7F) return std::nullopt;
    // Stays 0 for punctuation and for characters beyond ASCII, whose code is then the byte alone:
    // ';' gives 0x003B, while 'a' gives 0x1E61.
    std::uint8_t scan = 0;
    if (character == ' ') scan = 0x39;
    else if (character >= '0' && character <= '9') scan = DigitScan(static_cast<char>(character));
    else if (character < 0x80) scan = LetterScan(static_cast<char>(character));
    return static_cast<KeyCode>(scan << 8 | *byte);
}

}  // namespace platform
