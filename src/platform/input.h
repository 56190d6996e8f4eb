#pragma once
// Input events as the hosts deliver them.
#include <cstdint>

#include "platform/keys.h"

namespace platform {

inline constexpr std::uint8_t kMouseLeft = 0x01, kMouseRight = 0x02, kMouseMiddle = 0x04;

struct InputEvent {
    enum class Type : std::uint8_t {
        Key,         // keyCode, shiftState
        MouseDown,   // column/row (text cell), x/y (pixel), buttons, doubleClick
        MouseUp,
        MouseMove,   // buttons held while moving make a drag
        MouseWheel,  // wheel: +1 away from the user, -1 towards
        Quit,        // the window was closed or the process was told to stop
    };
    Type type = Type::Key;
    KeyCode keyCode = 0;
    std::uint8_t shiftState = 0;
    int column = 0, row = 0;  // text cell under the mouse
    int x = 0, y = 0;         // pixel of the 640x480 screen under the mouse
    std::uint8_t buttons = 0;
    bool doubleClick = false;
    int wheel = 0;

    static InputEvent Key(KeyCode code, std::uint8_t shift = 0) {
        InputEvent e;
        e.type = Type::Key;
        e.keyCode = code;
        e.shiftState = shift;
        return e;
    }
    static InputEvent QuitRequest() {
        InputEvent e;
        e.type = Type::Quit;
        return e;
    }
    static InputEvent Mouse(Type type, int column, int row, std::uint8_t buttons) {
        InputEvent e;
        e.type = type;
        e.column = column;
        e.row = row;
        e.x = column * 8;
        e.y = row * 16;
        e.buttons = buttons;
        return e;
    }
};

}  // namespace platform
