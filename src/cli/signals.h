#pragma once
// What a run did to each signal of the card, over time, replayed from its trace: the
// outputs, relays and lamps it set (named as the table's columns), the D/A it wrote and
// the A/D it read; and the input switches as the settings and the scenario set them.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/simulation.h"
#include "tables/tablekinds.h"

namespace cli {

struct Signal {
    enum class Kind : std::uint8_t { Input, Output, Analog };
    std::string name;  // "V1", "I3", "R1", "RD1", "D/A", "A/D"
    Kind kind = Kind::Output;
    bool written = false;  // set by the table (outputs, relays, lamps, the D/A), not read
    // Each value from its time on, the first at 0 ms: 0 or 1, or a converter byte; with the
    // tick of the run it came in, which runs are compared by.
    struct Change {
        std::uint32_t ms = 0;
        std::uint64_t tick = 0;
        int value = 0;
    };
    std::vector<Change> changes;

    int ValueAt(std::uint32_t ms) const;
    // "1", "0", or volts for the converters ("6.02 V").
    std::string Shown(int value) const;
};

// The signals of `kind` in a run whose trace was kept, in the order of the table's columns.
std::vector<Signal> SignalsOf(tables::TableKind kind, const RunRecord& record);

}  // namespace cli
