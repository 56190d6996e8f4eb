#pragma once
// The wiring pictures of the board's pin maps (docs/board.md), drawn from the very tables
// the firmware runs on: one row a wired line, its Arduino pin and what goes there.
#include <string>
#include <vector>

#include "platform/png.h"

namespace boardwiring {

struct WiredLine {
    std::string id;    // "0x240.0": the card's port and bit, or "strap"
    std::string pin;   // "D22", "A8"
    std::string part;  // "output 1 / motor 1 IN1"
    int colour = 0;    // of its wire, a palette index
};

// Every wired line of variant `variant` (VARIANT_CARD, VARIANT_DIRECT), card order.
std::vector<WiredLine> WiredLines(int variant);
// The Arduino Mega's name of an AVR pin ("D22", "A8"), or "PH3" for one off its headers.
std::string ArduinoPin(int avrPin);

std::string WiringSvg(int variant);
platform::RgbImage WiringPicture(int variant);

}  // namespace boardwiring
