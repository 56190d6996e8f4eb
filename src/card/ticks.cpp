/*
 * Advances both counters a tick at a time or in bulk: RunTicks wraps by its 16-bit width, the
 * uptime count by an explicit reset.
 */
#include "card/ticks.h"

#include <atomic>

namespace card {
namespace {
// Atomic so that a reader never sees half an update, whatever delivers the ticks.
std::atomic<std::uint32_t> uptimeTicks{0};
}  // namespace

std::uint16_t RunTicks = 0;

void TickHandler() {
    ++RunTicks;
    std::uint32_t next = uptimeTicks.load(std::memory_order_relaxed) + 1;
    if (next >= kUptimeWrap) next = 0;
    uptimeTicks.store(next, std::memory_order_relaxed);
}

bool ManyTicksHandler(std::uint64_t ticks) {
    RunTicks = static_cast<std::uint16_t>(RunTicks + ticks);
    // The 64-bit sum is reduced again before storing, so 999,999,999 plus 2 ticks stores 1, as two
    // single ticks would.
    const std::uint64_t next = uptimeTicks.load(std::memory_order_relaxed) + ticks % kUptimeWrap;
    uptimeTicks.store(static_cast<std::uint32_t>(next % kUptimeWrap), std::memory_order_relaxed);
    return true;
}

std::uint32_t ReadUptimeTicks() { return uptimeTicks.load(std::memory_order_relaxed); }
void SetUptimeTicks(std::uint32_t value) { uptimeTicks.store(value, std::memory_order_relaxed); }

}  // namespace card
