#pragma once
// Tables as text: a table file's bytes to UTF-8 lines a teacher can read and edit, and
// back to the same bytes. The format is described in docs/tabletext.md.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "tables/tablekinds.h"

namespace tables {

// --- Kinds by name -----------------------------------------------------------------

// The kind's folder name, which the text names it by: TABELA, SEMAFOR, MERITVE.
std::string_view KindName(TableKind kind);
// The kind of a folder name, without regard to case; tkNone for any other name.
TableKind KindOfFolder(std::string_view folderName);
// The kind whose FileHeader the file starts with; tkNone when none does.
TableKind KindOfHeader(std::span<const std::uint8_t> file);

// The column name of a field: the caption above it, without its blanks ("ČAS", "V1").
std::string ColumnName(TableKind kind, const TemplateItem& field);

// Why a number (decimal text) does not fit its numeric field as the table window shows
// and takes it: more decimals than the field has, or more places. Empty when it fits.
std::string NumberMisfit(std::string_view number, const TemplateItem& field);

// --- Dump and load -----------------------------------------------------------------

// The text of a table file of `kind`, which must be at least its header long.
std::string DumpTable(std::span<const std::uint8_t> file, TableKind kind);

struct LoadedTable {
    TableKind kind = tkNone;
    std::string bytes;  // the whole file: header, rows, any partial record
};
struct LoadError {
    int line = 0;  // 1-based line of the text
    std::string message;
};
std::variant<LoadedTable, LoadError> LoadTable(std::string_view text);

}  // namespace tables
