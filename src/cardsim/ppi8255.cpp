#include "cardsim/ppi8255.h"

namespace cardsim {
namespace {

constexpr std::uint8_t kModeSetFlag = 0x80;
// In a mode-set word a 1 makes the group an input.
constexpr std::uint8_t kPortAInput = 0x10;
constexpr std::uint8_t kPortCUpperInput = 0x08;
constexpr std::uint8_t kPortBInput = 0x02;
constexpr std::uint8_t kPortCLowerInput = 0x01;
// The chip's state after a reset: mode 0, all ports inputs.
constexpr std::uint8_t kResetControlWord = 0x9B;

}  // namespace

Ppi8255::Ppi8255() : control_(kResetControlWord) {}

std::uint8_t Ppi8255::OutputMask(Port port) const {
    switch (port) {
    case Port::A: return (control_ & kPortAInput) ? 0x00 : 0xFF;
    case Port::B: return (control_ & kPortBInput) ? 0x00 : 0xFF;
    case Port::C: {
        const std::uint8_t upper = (control_ & kPortCUpperInput) ? 0x00 : 0xF0;
        const std::uint8_t lower = (control_ & kPortCLowerInput) ? 0x00 : 0x0F;
        return static_cast<std::uint8_t>(upper | lower);
    }
    case Port::Control: break;
    }
    return 0x00;
}

std::uint8_t Ppi8255::Driven(Port port) const {
    if (port == Port::Control) return 0x00;
    return static_cast<std::uint8_t>(latch_[static_cast<int>(port)] & OutputMask(port));
}

std::uint8_t Ppi8255::Read(Port port, const Pins& pins) const {
    std::uint8_t outside = 0xFF;
    switch (port) {
    case Port::A: outside = pins.a; break;
    case Port::B: outside = pins.b; break;
    case Port::C: outside = pins.c; break;
    // The control register cannot be read back: the chip leaves the bus floating.
    case Port::Control: return 0xFF;
    }
    // Output bits read back their latch, input bits the pins.
    const std::uint8_t mask = OutputMask(port);
    return static_cast<std::uint8_t>(Driven(port) | (outside & ~mask));
}

void Ppi8255::Write(Port port, std::uint8_t value) {
    if (port != Port::Control) {
        // The latch takes the byte even on an input port; it only reaches the pins of
        // output bits.
        latch_[static_cast<int>(port)] = value;
        return;
    }
    if (value & kModeSetFlag) {
        // A mode set clears every output latch, as the real chip does.
        control_ = value;
        latch_[0] = latch_[1] = latch_[2] = 0;
        return;
    }
    // Bit set/reset of port C: bits 3-1 pick the bit, bit 0 is its new level.
    const auto bit = static_cast<std::uint8_t>(1u << ((value >> 1) & 0x07));
    auto& latchC = latch_[static_cast<int>(Port::C)];
    latchC = static_cast<std::uint8_t>((value & 0x01) ? (latchC | bit) : (latchC & ~bit));
}

}  // namespace cardsim
