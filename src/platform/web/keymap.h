#pragma once
// The browser's keyboard events as the BIOS keyboard gave them.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/keys.h"

namespace platform::web {

// Modifier bits of a key event as the page sends them.
inline constexpr std::uint8_t kShift = 0x01, kCtrl = 0x02, kAlt = 0x04;  // kAlt: left Alt, not AltGr

// The BIOS code of a key press that is not plain typing, from KeyboardEvent.code (the key's
// place) and KeyboardEvent.key (what it means now: the keypad's cursor keys say so only
// without Num Lock). nullopt for a key whose character arrives as typing (TypedKey).
std::optional<KeyCode> TranslateKey(std::string_view code, std::string_view key, std::uint8_t modifiers);

// The BIOS shift-state bits of the page's modifier bits.
std::uint8_t ShiftStateOf(std::uint8_t modifiers);

}  // namespace platform::web
