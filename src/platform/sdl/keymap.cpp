/*
 * Turns SDL key presses into BIOS codes by trying groups of keys in a fixed order: function keys,
 * cursor keys, a few special keys, Alt combinations, then Backspace and Ctrl-letters. The order
 * decides what wins when modifiers are combined. Alt with a cursor key or Enter gives the code
 * without Alt, because those groups come before the Alt test.
 */
#include "platform/sdl/keymap.h"

namespace platform {
namespace {

struct CursorKey {
    SDL_Keycode key;
    SDL_Keycode keypadKey;  // the same key on the keypad with Num Lock off
    KeyCode plain, ctrl, shift;
};

// The keypad's cursor keys count only without Num Lock; with it they type digits.
constexpr CursorKey kCursorKeys[] = {
    {SDLK_UP, SDLK_KP_8, kbUp, 0x8D00, kbUp},
    {SDLK_DOWN, SDLK_KP_2, kbDown, 0x9100, kbDown},
    {SDLK_LEFT, SDLK_KP_4, kbLeft, kbCtrlLeft, kbLeft},
    {SDLK_RIGHT, SDLK_KP_6, kbRight, kbCtrlRight, kbRight},
    {SDLK_HOME, SDLK_KP_7, kbHome, kbCtrlHome, kbHome},
    {SDLK_END, SDLK_KP_1, kbEnd, kbCtrlEnd, kbEnd},
    {SDLK_PAGEUP, SDLK_KP_9, kbPgUp, kbCtrlPgUp, kbPgUp},
    {SDLK_PAGEDOWN, SDLK_KP_3, kbPgDn, kbCtrlPgDn, kbPgDn},
    {SDLK_INSERT, SDLK_KP_0, kbIns, kbCtrlIns, kbShiftIns},
    {SDLK_DELETE, SDLK_KP_PERIOD, kbDel, kbCtrlDel, kbShiftDel},
};

std::optional<KeyCode> CursorKeyCode(SDL_Keycode key, bool numLock, bool ctrl, bool shift) {
    for (const CursorKey& entry : kCursorKeys) {
        // With Num Lock on, a keypad key matches no entry, so keypad 8 without Ctrl or Alt ends as
        // nullopt in TranslateKey and arrives as text.
        if (key != entry.key && (key != entry.keypadKey || numLock)) continue;
        // Ctrl is tested first, so Ctrl-Shift-Left gives the Ctrl code.
        if (ctrl) return entry.ctrl;
        return shift ? entry.shift : entry.plain;
    }
    return std::nullopt;
}

std::optional<KeyCode> AltKeyCode(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return AltLetter(static_cast<char>(key - SDLK_a + 'A'));
    if (key >= SDLK_0 && key <= SDLK_9) return AltDigit(static_cast<int>(key - SDLK_0));
    switch (key) {
    case SDLK_MINUS: return KeyCode{0x8200};
    case SDLK_EQUALS: return KeyCode{0x8300};
    case SDLK_BACKSPACE: return kbAltBack;
    case SDLK_SPACE: return kbAltSpace;
    default: return std::nullopt;
    }
}

}  // namespace

// Either Alt key sets the Alt bit here, unlike in TranslateKey, where only the left one counts.
std::uint8_t ShiftStateOf(Uint16 mod) {
    std::uint8_t state = 0;
    if (mod & KMOD_LSHIFT) state |= kbLeftShift;
    if (mod & KMOD_RSHIFT) state |= kbRightShift;
    if (mod & KMOD_CTRL) state |= kbCtrlShift;
    if (mod & KMOD_ALT) state |= kbAltShift;
    return state;
}

std::optional<KeyCode> TranslateKey(SDL_Keycode key, Uint16 mod) {
    const bool shift = (mod & KMOD_SHIFT) != 0;
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    // Right Alt is AltGr on the keyboards of Central Europe: it types characters.
    const bool alt = (mod & KMOD_LALT) != 0;
    // F11 and F12 fall outside this range and end as nullopt.
    if (key >= SDLK_F1 && key <= SDLK_F10) {
        // Just one modifier is passed on, in the same precedence that FunctionKey applies: Alt,
        // then Ctrl, then Shift.
        const std::uint8_t modifier = alt ? kbAltShift : ctrl ? kbCtrlShift : shift ? kbLeftShift : 0;
        return FunctionKey(static_cast<int>(key - SDLK_F1 + 1), modifier);
    }
    if (auto cursor = CursorKeyCode(key, (mod & KMOD_NUM) != 0, ctrl, shift)) return cursor;
    switch (key) {
    case SDLK_ESCAPE: return kbEsc;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return ctrl ? kbCtrlEnter : kbEnter;
    case SDLK_TAB: return shift ? kbShiftTab : kbTab;
    case SDLK_KP_MINUS: return kbGrayMinus;
    case SDLK_KP_PLUS: return kbGrayPlus;
    default: break;
    }
    // Returns even when there is no Alt code, so Ctrl-Alt-C is Alt-C and an unknown Alt
    // combination isn't tried as a Ctrl one.
    if (alt) return AltKeyCode(key);
    if (key == SDLK_BACKSPACE) return ctrl ? kbCtrlBack : kbBack;
    // Ctrl-C becomes 0x2E03: the scan code of C, with the low five bits of the letter as
    // character.
    if (ctrl && key >= SDLK_a && key <= SDLK_z) return CtrlLetter(static_cast<char>(key - SDLK_a + 'A'));
    return std::nullopt;
}

}  // namespace platform
