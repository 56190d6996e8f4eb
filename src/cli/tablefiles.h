#pragma once
// Host files as the tools read and write them: whole, and replaced atomically.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tables/tablekinds.h"

namespace cli {

std::optional<std::string> ReadWholeFile(const std::string& path);
// Writes beside the target and renames, so a failure never leaves a half-written file.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

std::span<const std::uint8_t> AsBytes(const std::string& bytes);

// The kind whose folder (TABELA, SEMAFOR, MERITVE) holds `path`, else tkNone.
tables::TableKind KindOfFolderOf(const std::string& path);

// A table file read whole with its kind: from its header, else from its folder.
struct TableFile {
    std::string bytes;
    tables::TableKind kind = tables::tkNone;
};

// Says why on `err` when the file is no table.
std::optional<TableFile> ReadTable(const std::string& path, std::ostream& err);

// The comment of row `row` (1-based) as the file holds it; empty past the last row.
std::string_view CommentOf(const TableFile& table, std::uint32_t row);

}  // namespace cli
