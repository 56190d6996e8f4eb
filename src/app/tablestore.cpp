/*
 * Checks an uploaded table's name, folder and header in that order, then replaces the file on
 * drive C: in one go; the first check that fails gives the returned text.
 */
#include "app/tablestore.h"

#include <cerrno>

#include <string_view>

#include "platform/cp852.h"
#include "platform/dos.h"
#include "platform/rewrite.h"
#include "tables/tablefile.h"
#include "tables/tabletext.h"

namespace app {

std::string StoreTable(const std::string& folder, const std::string& name, std::span<const std::uint8_t> bytes) {
    const std::string dosName = platform::Utf8ToCp852(name);
    if (!tables::IsUploadedTableName(dosName)) return name + " ni ime tabele (do 8 črk ali številk in .DAT).";
    const tables::TableKind kind = tables::KindOfFolder(folder);
    // Must precede the header check: bytes with no known header also give tkNone, so the
    // comparison below would let them through.
    if (kind == tables::tkNone) return folder + " ni mapa s tabelami.";
    if (tables::KindOfHeader(bytes) != kind) return name + " ni tabela mape " + folder + ": ni shranjena.";
    // Replaced whole, so that a full store leaves the old table as it was.
    const auto target = platform::dos::HostPath("C:\\DRONVIK\\" + folder + "\\" + dosName);
    // Stays 0 when the path has no host file, which then gives the general message.
    int error = 0;
    if (target && platform::files::ReplaceWhole(
                      *target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error))
        return {};
    return error == ENOSPC ? "Shramba brskalnika je polna: " + name + " ni shranjena."
                           : "Tabele " + name + " ni mogoče shraniti.";
}

}  // namespace app
