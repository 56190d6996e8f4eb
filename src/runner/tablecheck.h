#pragma once
// What would go wrong on the card, found before a table runs: the row errors the runners
// report, calls and subroutines that lead nowhere, a missing end row, an end row that
// leaves the card unsafe after a stop, and lamp states a crossing must never show.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tables/tablekinds.h"

namespace runner {

struct Finding {
    std::uint32_t row = 0;  // 1-based position in the file; 0 for the table as a whole
    std::string message;    // code page 852, like every program text
    friend bool operator==(const Finding&, const Finding&) = default;
};

// The findings for a table file of `kind` (header, whole records, perhaps a partial one),
// in row order; empty for a clean table.
std::vector<Finding> CheckTable(tables::TableKind kind, std::span<const std::uint8_t> file);

}  // namespace runner
