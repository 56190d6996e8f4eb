/*
 * Turns the page's key events into BIOS key codes and its modifier bits into BIOS shift-state
 * bits. TranslateKey tries function keys, cursor keys and a few fixed keys in turn, then leaves
 * the rest to AltKeyCode or the Ctrl codes. On nullopt WebHost::Handle falls back to the typed
 * character, and only when neither Ctrl nor Alt is held. No state is kept between calls.
 */
#include "platform/web/keymap.h"

namespace platform::web {
namespace {

struct CursorKey {
    std::string_view key;
    // All three codes have one type, so a table row with its columns swapped would still compile.
    KeyCode plain, ctrl, shift;
};

constexpr CursorKey kCursorKeys[] = {
    {"ArrowUp", kbUp, 0x8D00, kbUp},
    {"ArrowDown", kbDown, 0x9100, kbDown},
    {"ArrowLeft", kbLeft, kbCtrlLeft, kbLeft},
    {"ArrowRight", kbRight, kbCtrlRight, kbRight},
    {"Home", kbHome, kbCtrlHome, kbHome},
    {"End", kbEnd, kbCtrlEnd, kbEnd},
    {"PageUp", kbPgUp, kbCtrlPgUp, kbPgUp},
    {"PageDown", kbPgDn, kbCtrlPgDn, kbPgDn},
    {"Insert", kbIns, kbCtrlIns, kbShiftIns},
    {"Delete", kbDel, kbCtrlDel, kbShiftDel},
};

// "KeyA".."KeyZ" give 'A'..'Z', anything else 0.
char LetterOf(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') return code[3];
    return 0;
}

// "Digit0".."Digit9" give 0..9, anything else -1.
int DigitOf(std::string_view code) {
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') return code[5] - '0';
    return -1;
}

// "F1".."F10" give 1..10, anything else 0.
int FunctionNumber(std::string_view code) {
    // At most two digits get through: "F10" builds 1, then 10, while "F12" builds 12 and ends as
    // 0.
    if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return 0;
    int number = 0;
    for (char c : code.substr(1)) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + (c - '0');
    }
    return number >= 1 && number <= 10 ? number : 0;
}

std::optional<KeyCode> AltKeyCode(std::string_view code) {
    if (char letter = LetterOf(code)) return AltLetter(letter);
    // 0 is a valid digit, so "none" is negative here, unlike the letter's 0.
    if (int digit = DigitOf(code); digit >= 0) return AltDigit(digit);
    if (code == "Minus") return KeyCode{0x8200};
    if (code == "Equal") return KeyCode{0x8300};
    if (code == "Backspace") return kbAltBack;
    if (code == "Space") return kbAltSpace;
    return std::nullopt;
}

}  // namespace

std::uint8_t ShiftStateOf(std::uint8_t modifiers) {
    std::uint8_t state = 0;
    if (modifiers & kShift) state |= kbLeftShift;
    if (modifiers & kCtrl) state |= kbCtrlShift;
    if (modifiers & kAlt) state |= kbAltShift;
    return state;
}

std::optional<KeyCode> TranslateKey(std::string_view code, std::string_view key, std::uint8_t modifiers) {
    const bool shift = (modifiers & kShift) != 0, ctrl = (modifiers & kCtrl) != 0, alt = (modifiers & kAlt) != 0;
    if (int number = FunctionNumber(code)) {
        // One modifier counts, Alt before Ctrl before Shift: Ctrl+Shift+F1 is coded as Ctrl+F1.
        const std::uint8_t modifier = alt ? kbAltShift : ctrl ? kbCtrlShift : shift ? kbLeftShift : 0;
        return FunctionKey(number, modifier);
    }
    for (const CursorKey& entry : kCursorKeys) {
        if (key != entry.key) continue;
        if (ctrl) return entry.ctrl;
        return shift ? entry.shift : entry.plain;
    }
    if (code == "Escape") return kbEsc;
    if (code == "Enter" || code == "NumpadEnter") return ctrl ? kbCtrlEnter : kbEnter;
    if (code == "Tab") return shift ? kbShiftTab : kbTab;
    if (code == "NumpadSubtract") return kbGrayMinus;
    if (code == "NumpadAdd") return kbGrayPlus;
    // Must come before Backspace, which would otherwise give kbBack under Alt. Cursor keys,
    // Escape, Enter and Tab have returned by now, so Alt does not change their codes.
    if (alt) return AltKeyCode(code);
    if (code == "Backspace") return ctrl ? kbCtrlBack : kbBack;
    if (char letter = LetterOf(code); ctrl && letter) return CtrlLetter(letter);
    return std::nullopt;
}

}  // namespace platform::web
