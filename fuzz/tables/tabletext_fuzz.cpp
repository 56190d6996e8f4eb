// Table text either is refused with a line of its own or loads to a file whose text loads
// back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "tables/tabletext.h"

using namespace tables;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto loaded = LoadTable(text);
    if (const auto* error = std::get_if<LoadError>(&loaded)) {
        if (error->line < 1 || error->message.empty()) std::abort();
        return 0;
    }
    const LoadedTable& table = std::get<LoadedTable>(loaded);
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(table.bytes.data()), table.bytes.size());
    const auto again = LoadTable(DumpTable(bytes, table.kind));
    const auto* back = std::get_if<LoadedTable>(&again);
    if (!back || back->bytes != table.bytes || back->kind != table.kind) std::abort();
    return 0;
}
