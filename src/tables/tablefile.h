#pragma once
// Where rows lie in a table file: the kind's header, then whole records, then perhaps
// the start of a record that was never completed. Sizes and offsets are 64-bit so that
// no file length can wrap them.
#include <cstdint>

#include "tables/tablekinds.h"

namespace tables {

// Byte offset of row `row` (0-based).
std::int64_t RowOffset(const TableKindInfo& kind, std::uint32_t row);

// Whole records after the header; 0 for a file shorter than its header.
std::uint32_t RowCount(const TableKindInfo& kind, std::int64_t fileSize);

// Bytes after the last whole record: they show as the start of the append row, and
// writing that row writes over them.
std::uint32_t PartialRecordBytes(const TableKindInfo& kind, std::int64_t fileSize);

// A file shorter than its header gets the header written at offset 0.
bool NeedsHeader(const TableKindInfo& kind, std::int64_t fileSize);

}  // namespace tables
