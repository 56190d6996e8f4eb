#pragma once
// Events, the draw buffer and the small text helpers of the framework.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/keys.h"
#include "textui/objects.h"

namespace textui {

using platform::KeyCode;

// Event codes.
inline constexpr std::uint16_t evNothing = 0x0000, evMouseDown = 0x0001, evMouseUp = 0x0002,
                               evMouseMove = 0x0004, evMouseAuto = 0x0008, evKeyDown = 0x0010,
                               evCommand = 0x0100, evBroadcast = 0x0200;
inline constexpr std::uint16_t evMouse = 0x000F, evKeyboard = 0x0010, evMessage = 0xFF00;
inline constexpr std::uint16_t positionalEvents = evMouse, focusedEvents = evKeyboard | evCommand;

// Mouse buttons.
inline constexpr std::uint8_t mbLeftButton = 0x01, mbRightButton = 0x02, mbMiddleButton = 0x04;

// Double-click window and auto-repeat delay, in timer ticks.
inline constexpr int doubleDelay = 8, repeatDelay = 8;

struct MouseEventType {
    TPoint where;               // screen cell
    std::uint8_t buttons = 0;
    bool doubleClick = false;
};

struct KeyDownEvent {
    KeyCode keyCode = 0;
    std::uint8_t shiftState = 0;
    char CharCode() const { return static_cast<char>(keyCode & 0xFF); }
    std::uint8_t ScanCode() const { return static_cast<std::uint8_t>(keyCode >> 8); }
};

struct MessageEvent {
    std::uint16_t command = 0;
    void* infoPtr = nullptr;
    long infoInt = 0;  // for messages that carry a number, such as cmSelectWindowNum
};

struct TEvent {
    std::uint16_t what = evNothing;
    MouseEventType mouse;
    KeyDownEvent keyDown;
    MessageEvent message;
};

// One line of cells to be written by a view: character byte | attribute << 8.
class TDrawBuffer {
public:
    static constexpr int maxViewWidth = 132;

    void MoveChar(int indent, char c, std::uint8_t attr, int count);
    // Writes the bytes of `str`; returns how many were written.
    int MoveStr(int indent, std::string_view str, std::uint8_t attr);
    // `~` toggles between the low (normal) and high (highlight) byte of `attrs`.
    int MoveCStr(int indent, std::string_view str, std::uint16_t attrs);
    void MoveBuf(int indent, std::string_view source, std::uint8_t attr, int count);
    void PutAttribute(int indent, std::uint8_t attr);
    void PutChar(int indent, char c);

    std::uint16_t operator[](int i) const { return data_[static_cast<std::size_t>(i)]; }
    const std::uint16_t* Data() const { return data_.data(); }

private:
    static bool InRange(int i) { return i >= 0 && i < maxViewWidth; }
    std::array<std::uint16_t, maxViewWidth> data_{};
};

// Length of a text with ~ markers, the markers not counted.
int CStrLen(std::string_view text);
// The character of a text's ~x~ marker, upper case, or 0.
char HotKey(std::string_view text);
// Alt-letter key code of a character and back ('A' <-> 0x1E00); 0 when none.
KeyCode GetAltCode(char c);
char GetAltChar(KeyCode keyCode);
// WordStar control keys as cursor keys (^S Left, ^D Right, ^E Up, ^X Down, ...).
KeyCode CtrlToArrow(KeyCode keyCode);

}  // namespace textui
