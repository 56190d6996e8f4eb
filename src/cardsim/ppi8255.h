#pragma once
// One Intel 8255 peripheral interface in mode 0: three 8-bit ports whose directions a
// control word sets, output latches, and bit set/reset on port C.
#include <cstdint>

namespace cardsim {

class Ppi8255 {
public:
    enum class Port : std::uint8_t { A = 0, B = 1, C = 2, Control = 3 };

    // Levels the outside world drives onto the chip's pins.
    struct Pins {
        std::uint8_t a = 0xFF, b = 0xFF, c = 0xFF;
    };

    // After reset every port is an input and the latches are clear.
    Ppi8255();

    std::uint8_t Read(Port port, const Pins& pins) const;
    void Write(Port port, std::uint8_t value);

    std::uint8_t ControlWord() const { return control_; }
    // Bits of a port that are outputs (1 = output).
    std::uint8_t OutputMask(Port port) const;
    // What the chip drives on a port's output pins; input bits read as 0.
    std::uint8_t Driven(Port port) const;

private:
    std::uint8_t control_;
    std::uint8_t latch_[3] = {0, 0, 0};
};

}  // namespace cardsim
