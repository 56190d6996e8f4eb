#pragma once
// Message boxes: a 40x9 dialog centred on the desktop with a title by kind, the text and
// the buttons of the flags; the result is the command of the button pressed. `helpCtx` is
// the box's help context (the help key in it asks for that one).
#include <cstdint>
#include <span>
#include <string_view>

#include "textui/objects.h"
#include "textui/views.h"

namespace textui {

inline constexpr std::uint16_t mfWarning = 0x0000, mfError = 0x0001, mfInformation = 0x0002,
                               mfConfirmation = 0x0003, mfYesButton = 0x0100,
                               mfNoButton = 0x0200, mfOKButton = 0x0400, mfCancelButton = 0x0800;
inline constexpr std::uint16_t mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton,
                               mfOKCancel = mfOKButton | mfCancelButton;

std::uint16_t MessageBox(std::string_view message, std::uint16_t options, std::uint16_t helpCtx = hcNoContext);
std::uint16_t MessageBoxRect(const TRect& r, std::string_view message, std::uint16_t options,
                             std::uint16_t helpCtx = hcNoContext);

// The same box with buttons named by the caller (in the program's language), left to right;
// the first has the focus, so Enter presses it. Esc gives cmCancel.
struct TMessageButton {
    std::string_view label;  // with the ~hot~ letter
    std::uint16_t command;
};
std::uint16_t MessageBox(std::string_view message, std::uint16_t kind, std::span<const TMessageButton> buttons,
                         std::uint16_t helpCtx = hcNoContext);

}  // namespace textui
