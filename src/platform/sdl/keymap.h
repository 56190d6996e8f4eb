#pragma once
// SDL keyboard input as the BIOS keyboard gave it.
#include <SDL.h>

#include <optional>

#include "platform/keys.h"

namespace platform {

// The BIOS code of a key press that is not plain typing: function and cursor keys, Enter,
// Esc, Tab, Backspace, the gray keys, Alt- and Ctrl-combinations. Keys that type a
// character without Ctrl or Alt give nullopt: their text arrives through TypedKey (platform/keys.h).
std::optional<KeyCode> TranslateKey(SDL_Keycode key, Uint16 mod);

// The BIOS shift-state bits of SDL's modifiers.
std::uint8_t ShiftStateOf(Uint16 mod);

}  // namespace platform
