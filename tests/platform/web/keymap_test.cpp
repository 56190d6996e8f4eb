/*
 * Checks how a browser key event becomes a BIOS-style key code. One table-driven test passes the
 * code, key and modifiers of its rows through TranslateKey and compares the result, where an empty
 * optional means that the key types text or has no BIOS code. A second test checks the shift state
 * that ShiftStateOf builds from the modifier bits. The cases share no state, so their order is
 * free.
 */
#include "platform/web/keymap.h"

#include <gtest/gtest.h>

namespace platform::web {
namespace {

struct KeyCase {
    // Goes to SCOPED_TRACE, so that a failure inside the shared loop names its row.
    const char* what;
    const char* code;  // KeyboardEvent.code
    const char* key;   // KeyboardEvent.key
    std::uint8_t modifiers;
    std::optional<KeyCode> expected;
};

constexpr std::uint8_t kNone = 0;

// Neither string decides alone: KeyZ with "y" under Alt is Alt-Z by its code, while Numpad8 is Up
// or plain text by its key.
const KeyCase kKeyCases[] = {
    {"F1", "F1", "F1", kNone, kbF1},
    {"Shift-F1", "F1", "F1", kShift, kbShiftF1},
    {"Ctrl-F5", "F5", "F5", kCtrl, kbCtrlF5},
    {"Alt-F3", "F3", "F3", kAlt, kbAltF3},
    {"Alt-F10", "F10", "F10", kAlt, KeyCode{0x7100}},
    {"F11 is no BIOS key", "F11", "F11", kNone, std::nullopt},
    {"Alt-X by the key's place", "KeyX", "x", kAlt, kbAltX},
    {"Alt-S with Shift", "KeyS", "S", kAlt | kShift, kbAltS},
    {"Alt-Z on a QWERTZ keyboard is the key there", "KeyZ", "y", kAlt, AltLetter('Z')},
    {"Alt-1", "Digit1", "1", kAlt, KeyCode{0x7800}},
    {"Alt-0", "Digit0", "0", kAlt, KeyCode{0x8100}},
    {"Alt--", "Minus", "-", kAlt, KeyCode{0x8200}},
    {"Alt-Backspace", "Backspace", "Backspace", kAlt, kbAltBack},
    {"Ctrl-Y", "KeyY", "y", kCtrl, KeyCode{0x1519}},
    {"Ctrl-Backspace", "Backspace", "Backspace", kCtrl, kbCtrlBack},
    {"Backspace", "Backspace", "Backspace", kNone, kbBack},
    {"Enter", "Enter", "Enter", kNone, kbEnter},
    {"the keypad's Enter", "NumpadEnter", "Enter", kNone, kbEnter},
    {"Ctrl-Enter", "Enter", "Enter", kCtrl, kbCtrlEnter},
    {"Esc", "Escape", "Escape", kNone, kbEsc},
    {"Shift-Tab", "Tab", "Tab", kShift, kbShiftTab},
    {"Gray-", "NumpadSubtract", "-", kNone, kbGrayMinus},
    {"Gray+", "NumpadAdd", "+", kNone, kbGrayPlus},
    {"Up", "ArrowUp", "ArrowUp", kNone, kbUp},
    {"Ctrl-Left", "ArrowLeft", "ArrowLeft", kCtrl, kbCtrlLeft},
    {"Ctrl-PgDn", "PageDown", "PageDown", kCtrl, kbCtrlPgDn},
    {"Shift-Ins", "Insert", "Insert", kShift, kbShiftIns},
    {"Ctrl-Del", "Delete", "Delete", kCtrl, kbCtrlDel},
    {"keypad 8 without Num Lock is Up", "Numpad8", "ArrowUp", kNone, kbUp},
    {"keypad 8 with Num Lock types", "Numpad8", "8", kNone, std::nullopt},
    {"a letter types", "KeyA", "a", kNone, std::nullopt},
    {"Shift and a letter types", "KeyA", "A", kShift, std::nullopt},
    {"Space types", "Space", " ", kNone, std::nullopt},
};

TEST(WebKeymap, TranslatesTheKeysThatAreNotTyping) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TranslateKey(c.code, c.key, c.modifiers), c.expected);
    }
}

TEST(WebKeymap, ModifiersBecomeTheBiosShiftState) {
    EXPECT_EQ(ShiftStateOf(kNone), 0);
    // The web flag does not tell left from right, and Shift is reported as the left one.
    EXPECT_EQ(ShiftStateOf(kShift | kCtrl | kAlt), kbLeftShift | kbCtrlShift | kbAltShift);
}

}  // namespace
}  // namespace platform::web
