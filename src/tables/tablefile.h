#pragma once
// Where rows lie in a table file: the kind's header, then whole records, then perhaps
// the start of a record that was never completed. Sizes and offsets are 64-bit so that
// no file length can wrap them.
#include <cstdint>
#include <span>
#include <string_view>

#include "tables/tablekinds.h"

namespace tables {

// The name part (after the last '\' or ':', up to the first '.') has at most 8 characters
// and the extension is exactly ".dat" or ".DAT".
bool IsValidTableFileName(std::string_view fileName);

// A table coming from outside (an upload, a hand-in) keeps its name when DOS could have
// given it: up to eight letters (those of the code page too), digits, '_' or '-', then
// ".DAT" or ".dat" as the program's own name rule has it; no folder. `name` is in code page 852.
bool IsUploadedTableName(std::string_view name);

// Byte offset of row `row` (0-based).
std::int64_t RowOffset(const TableKindInfo& kind, std::uint32_t row);

// Whole records after the header; 0 for a file shorter than its header.
std::uint32_t RowCount(const TableKindInfo& kind, std::int64_t fileSize);

// Bytes after the last whole record: they show as the start of the append row, and
// writing that row writes over them.
std::uint32_t PartialRecordBytes(const TableKindInfo& kind, std::int64_t fileSize);

// A file shorter than its header gets the header written at offset 0.
bool NeedsHeader(const TableKindInfo& kind, std::int64_t fileSize);

// The editor counts rows in 16 bits: a longer table cannot be edited whole.
inline constexpr std::uint32_t kMaxEditableRows = 65535;

// Whether a file can be edited as a table of a kind.
enum class FileFit : std::uint8_t {
    Fits,         // the kind's header, then rows the editor can count
    NeedsHeader,  // shorter than the header
    WrongHeader,  // as long as the header, but it is another kind's or none
    TooManyRows,
};
// `start` holds the file's first bytes, at least HeaderLength of them if the file has them.
FileFit FitOf(const TableKindInfo& kind, std::span<const std::uint8_t> start, std::int64_t fileSize);

}  // namespace tables
