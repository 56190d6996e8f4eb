#pragma once
// The program's two clocks, advanced by the tick handler 18.2 times per second.
#include <cstdint>

namespace card {

// Elapsed time of a run for the live graphs; wraps from 65535 to 0.
extern std::uint16_t RunTicks;
// The runners' step timer; holds 0 .. 999,999,999 and then starts again at 0.
inline constexpr std::uint32_t kUptimeWrap = 1'000'000'000;

// Runs once per tick on the platform's tick source.
void TickHandler();
// Takes `ticks` ticks at once, as as many calls of TickHandler would, counters wrapping
// alike; always true (for the host's many-ticks handler).
bool ManyTicksHandler(std::uint64_t ticks);

// UptimeTicks is read and written whole, never split by a tick.
std::uint32_t ReadUptimeTicks();
void SetUptimeTicks(std::uint32_t value);

// Ticks per second of the PC timer as the program counts them.
inline constexpr double kTicksPerSecond = 18.2;

}  // namespace card
