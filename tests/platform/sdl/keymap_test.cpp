/*
 * Checks how SDL keyboard input becomes BIOS-style key codes, with the scan code in the high byte
 * and the character in the low one. A pressed key goes through TranslateKey and a typed character
 * through TypedKey, so a press that types text must give nothing from the first. The state of the
 * modifier keys is turned into shift bits on its own. The tests share only constant tables, so
 * they can run in any order.
 */
#include "platform/sdl/keymap.h"

#include <gtest/gtest.h>

#include "platform/cp852.h"

namespace platform {
namespace {

// An empty code means that TranslateKey must give nothing, either because the press types text or
// because it has no code, like F11 or a shift key alone. The name serves only the failure message.
struct KeyCase {
    const char* name;
    SDL_Keycode key;
    Uint16 mod;
    std::optional<KeyCode> code;
};

// The left-hand keys stand for their kind. Rows where the side matters spell out the right-hand
// one, above all KMOD_RALT, which is AltGr and must not act as Alt.
constexpr Uint16 kNone = KMOD_NONE, kShift = KMOD_LSHIFT, kCtrl = KMOD_LCTRL, kAlt = KMOD_LALT, kNum = KMOD_NUM;

// Ctrl with a letter gives the letter's scan code and its control character: Ctrl-A is 0x1E01.
// Ctrl-H ends in 08 and Ctrl-M in 0D, the ASCII codes of Backspace and Enter, so only the high
// byte tells them apart. Alt with a digit has a zero low byte.
const KeyCase kKeyCases[] = {
    {"F1", SDLK_F1, kNone, kbF1},
    {"F10", SDLK_F10, kNone, kbF10},
    {"Shift-F1", SDLK_F1, kShift, kbShiftF1},
    {"Right Shift-F10", SDLK_F10, KMOD_RSHIFT, 0x5D00},
    {"Ctrl-F5", SDLK_F5, kCtrl, kbCtrlF5},
    {"Alt-F1", SDLK_F1, kAlt, kbAltF1},
    {"Alt-F3", SDLK_F3, kAlt, kbAltF3},
    {"Alt-F10", SDLK_F10, kAlt, 0x7100},
    {"Alt-X", SDLK_x, kAlt, kbAltX},
    {"Alt-S with Shift", SDLK_s, kAlt | kShift, kbAltS},
    {"Alt-1", SDLK_1, kAlt, 0x7800},
    {"Alt-9", SDLK_9, kAlt, 0x8000},
    {"Alt-0", SDLK_0, kAlt, 0x8100},
    {"Alt--", SDLK_MINUS, kAlt, 0x8200},
    {"Alt-=", SDLK_EQUALS, kAlt, 0x8300},
    {"Alt-Backspace", SDLK_BACKSPACE, kAlt, kbAltBack},
    {"Alt-Space", SDLK_SPACE, kAlt, kbAltSpace},
    {"Ctrl-A", SDLK_a, kCtrl, 0x1E01},
    {"Ctrl-H is no Backspace", SDLK_h, kCtrl, 0x2308},
    {"Ctrl-M is no Enter", SDLK_m, kCtrl, 0x320D},
    {"Ctrl-Y", SDLK_y, KMOD_RCTRL, 0x1519},
    {"Up", SDLK_UP, kNone, kbUp},
    {"Shift-Left keeps the arrow", SDLK_LEFT, kShift, kbLeft},
    {"Ctrl-Left", SDLK_LEFT, kCtrl, kbCtrlLeft},
    {"Ctrl-Right", SDLK_RIGHT, kCtrl, kbCtrlRight},
    {"Home", SDLK_HOME, kNone, kbHome},
    {"Ctrl-Home", SDLK_HOME, kCtrl, kbCtrlHome},
    {"Ctrl-End", SDLK_END, kCtrl, kbCtrlEnd},
    {"PgUp", SDLK_PAGEUP, kNone, kbPgUp},
    {"Ctrl-PgUp", SDLK_PAGEUP, kCtrl, kbCtrlPgUp},
    {"Ctrl-PgDn", SDLK_PAGEDOWN, kCtrl, kbCtrlPgDn},
    {"Ins", SDLK_INSERT, kNone, kbIns},
    {"Shift-Ins", SDLK_INSERT, kShift, kbShiftIns},
    {"Ctrl-Ins", SDLK_INSERT, kCtrl, kbCtrlIns},
    {"Del", SDLK_DELETE, kNone, kbDel},
    {"Shift-Del", SDLK_DELETE, kShift, kbShiftDel},
    {"Ctrl-Del", SDLK_DELETE, kCtrl, kbCtrlDel},
    {"Keypad 8 without Num Lock", SDLK_KP_8, kNone, kbUp},
    {"Keypad 8 with Num Lock types", SDLK_KP_8, kNum, std::nullopt},
    {"Keypad . without Num Lock", SDLK_KP_PERIOD, kNone, kbDel},
    {"Tab", SDLK_TAB, kNone, kbTab},
    {"Shift-Tab", SDLK_TAB, kShift, kbShiftTab},
    {"Enter", SDLK_RETURN, kNone, kbEnter},
    {"Keypad Enter", SDLK_KP_ENTER, kNum, kbEnter},
    {"Ctrl-Enter", SDLK_RETURN, kCtrl, kbCtrlEnter},
    {"Esc", SDLK_ESCAPE, kNone, kbEsc},
    {"Backspace", SDLK_BACKSPACE, kNone, kbBack},
    {"Ctrl-Backspace", SDLK_BACKSPACE, kCtrl, kbCtrlBack},
    {"Gray-", SDLK_KP_MINUS, kNum, kbGrayMinus},
    {"Gray+", SDLK_KP_PLUS, kNone, kbGrayPlus},
    {"a types", SDLK_a, kNone, std::nullopt},
    {"Shift-a types", SDLK_a, kShift, std::nullopt},
    {"space types", SDLK_SPACE, kNone, std::nullopt},
    {"AltGr-v types", SDLK_v, KMOD_RALT, std::nullopt},
    {"a shift key alone", SDLK_LSHIFT, kShift, std::nullopt},
    {"F11 is not a PC/XT key", SDLK_F11, kNone, std::nullopt},
};

TEST(TranslateKey, GivesTheBiosCodes) {
    for (const KeyCase& c : kKeyCases) {
        const auto code = TranslateKey(c.key, c.mod);
        EXPECT_EQ(code.has_value(), c.code.has_value()) << c.name;
        // A mismatch in presence has been reported by now; reading an empty optional would be
        // undefined, so values are compared only when both exist.
        if (code && c.code) {
            EXPECT_EQ(*code, *c.code) << c.name << ": " << KeyName(*code);
        }
    }
}

// 'a' is 0x1E61 and 'A' is 0x1E41: the same key, so only the low byte changes. '-' and the
// accented letters carry scan code 0 and just their character byte.
TEST(TypedKey, CarriesTheCp852ByteAndTheScanOfItsKey) {
    const struct {
        char32_t character;
        std::optional<KeyCode> code;
    } cases[] = {
        {U'a', 0x1E61},
        {U'A', 0x1E41},
        {U'z', 0x2C7A},
        {U'1', 0x0231},
        {U'0', 0x0B30},
        {U' ', kbSpace},
        {U'-', 0x002D},
        {U'č', static_cast<KeyCode>(static_cast<std::uint8_t>("č"_cp[0]))},
        {U'Ž', static_cast<KeyCode>(static_cast<std::uint8_t>("Ž"_cp[0]))},
        {U'€', std::nullopt},   // not in the code page
        {U'♥', std::nullopt},   // a PC glyph of a control byte, not typeable
        {U'\t', std::nullopt},
        {0x7F, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto code = TypedKey(c.character);
        // Shown as a number, so that a failure on the tab or on 0x7F is readable too.
        EXPECT_EQ(code, c.code) << static_cast<std::uint32_t>(c.character);
    }
}

// Each Shift key has a bit of its own. Right Ctrl and left Alt held together give both their bits,
// and Num Lock adds none.
TEST(ShiftStateOf, SetsTheBiosBits) {
    EXPECT_EQ(ShiftStateOf(KMOD_NONE), 0);
    EXPECT_EQ(ShiftStateOf(KMOD_LSHIFT), kbLeftShift);
    EXPECT_EQ(ShiftStateOf(KMOD_RSHIFT), kbRightShift);
    EXPECT_EQ(ShiftStateOf(KMOD_RCTRL | KMOD_LALT | KMOD_NUM), kbCtrlShift | kbAltShift);
}

}  // namespace
}  // namespace platform
