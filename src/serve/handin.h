#pragma once
// What a hand-in must be before it is stored: a table under a name DOS could have given,
// of the assignment's kind, with its header and whole rows, not too long.
#include <cstddef>
#include <string>
#include <string_view>

#include "tables/tablekinds.h"

namespace serve {

// Larger bodies are refused before they are read.
inline constexpr std::size_t kMaxTableBytes = 256 * 1024;

struct TableCheck {
    tables::TableKind kind = tables::tkNone;
    std::string refusal;  // empty for a table that may be stored
};

// `name` in UTF-8 as the page sends it; `expected` is the reference's kind (tkNone: any).
TableCheck CheckTable(std::string_view name, std::string_view bytes, tables::TableKind expected);

}  // namespace serve
