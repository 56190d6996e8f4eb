#pragma once
// BIOS keyboard codes: scan code << 8 | character.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

using KeyCode = std::uint16_t;

// Shift-state bits as the BIOS keeps them.
inline constexpr std::uint8_t kbRightShift = 0x01, kbLeftShift = 0x02, kbCtrlShift = 0x04,
                              kbAltShift = 0x08, kbInsState = 0x80;

inline constexpr KeyCode kbEsc = 0x011B, kbBack = 0x0E08, kbCtrlBack = 0x0E7F, kbTab = 0x0F09,
                         kbShiftTab = 0x0F00, kbEnter = 0x1C0D, kbCtrlEnter = 0x1C0A,
                         kbSpace = 0x3920;
inline constexpr KeyCode kbF1 = 0x3B00, kbF2 = 0x3C00, kbF3 = 0x3D00, kbF4 = 0x3E00, kbF5 = 0x3F00,
                         kbF6 = 0x4000, kbF7 = 0x4100, kbF8 = 0x4200, kbF9 = 0x4300, kbF10 = 0x4400;
inline constexpr KeyCode kbShiftF1 = 0x5400, kbCtrlF1 = 0x5E00, kbAltF1 = 0x6800, kbAltF2 = 0x6900,
                         kbAltF3 = 0x6A00, kbCtrlF5 = 0x6200;
inline constexpr KeyCode kbHome = 0x4700, kbUp = 0x4800, kbPgUp = 0x4900, kbGrayMinus = 0x4A2D,
                         kbLeft = 0x4B00, kbRight = 0x4D00, kbGrayPlus = 0x4E2B, kbEnd = 0x4F00,
                         kbDown = 0x5000, kbPgDn = 0x5100, kbIns = 0x5200, kbDel = 0x5300;
inline constexpr KeyCode kbCtrlLeft = 0x7300, kbCtrlRight = 0x7400, kbCtrlEnd = 0x7500,
                         kbCtrlPgDn = 0x7600, kbCtrlHome = 0x7700, kbCtrlPgUp = 0x8400;
inline constexpr KeyCode kbCtrlIns = 0x0400, kbShiftIns = 0x0500, kbCtrlDel = 0x0600,
                         kbShiftDel = 0x0700, kbAltBack = 0x0800, kbAltSpace = 0x0200;
inline constexpr KeyCode kbAltX = 0x2D00, kbAltS = 0x1F00;

// Scan code of a letter key 'A'..'Z' (the same for Alt- and Ctrl-letters).
std::uint8_t LetterScan(char letter);
inline KeyCode AltLetter(char letter) { return static_cast<KeyCode>(LetterScan(letter) << 8); }
inline KeyCode CtrlLetter(char letter) {
    return static_cast<KeyCode>(LetterScan(letter) << 8 | (letter & 0x1F));
}
// Alt-1..Alt-9 are 0x7800..0x8000, Alt-0 is 0x8100.
KeyCode AltDigit(int digit);
// F1..F10 alone and with Shift, Ctrl or Alt (modifier: 0 none, else one of kb*Shift).
KeyCode FunctionKey(int number, std::uint8_t modifier);

// The BIOS code of one typed character (CP852 byte, with the scan code of its key for
// letters, digits and space); nullopt for characters the code page lacks or control ones.
std::optional<KeyCode> TypedKey(char32_t character);

// The letter an Alt-letter code stands for, or 0.
char AltLetterOf(KeyCode code);

// Key names of the automation script ("F1", "Alt-X", "Ctrl-PgDn", "Shift-Tab", ...).
std::optional<KeyCode> KeyCodeFromName(std::string_view name);
std::string KeyName(KeyCode code);

}  // namespace platform
