#pragma once
// The interface card's port map: two 8255s of four registers each (ports A, B, C and the
// control word). PPI 1 drives outputs, lamps, motors and relays; PPI 2 holds the
// converters and the inputs. The driver, the simulated card and the real ports share it.
#include <cstdint>

namespace platform {

inline constexpr std::uint16_t kCardChip1 = 0x240, kCardChip2 = 0x250, kCardChipPorts = 4;

inline constexpr std::uint16_t kPortOutputsLow = kCardChip1 + 0;   // outputs 1-8, motors 1 and 2
inline constexpr std::uint16_t kPortOutputsHigh = kCardChip1 + 1;  // outputs 9-12, motor 3
inline constexpr std::uint16_t kPortRelays = kCardChip1 + 2;       // relays 1-4 on bits 4-7
inline constexpr std::uint16_t kPortControl1 = kCardChip1 + 3;
inline constexpr std::uint16_t kPortAnalogIn = kCardChip2 + 0;
inline constexpr std::uint16_t kPortAnalogOut = kCardChip2 + 1;
inline constexpr std::uint16_t kPortInputs = kCardChip2 + 2;
inline constexpr std::uint16_t kPortControl2 = kCardChip2 + 3;

// The chip a port belongs to (its base), or 0 for a port that is not the card's.
constexpr std::uint16_t CardChipOf(std::uint16_t port) {
    const auto base = static_cast<std::uint16_t>(port & ~(kCardChipPorts - 1u));
    return base == kCardChip1 || base == kCardChip2 ? base : 0;
}

}  // namespace platform
