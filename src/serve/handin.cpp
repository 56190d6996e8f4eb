/*
 * Checks an uploaded table step by step, from its name and length through its header and kind to
 * its rows, and answers the first failure with a refusal in Slovene.
 */
#include "serve/handin.h"

#include "cli/tablefiles.h"
#include "platform/cp852.h"
#include "tables/tablefile.h"
#include "tables/tabletext.h"

namespace serve {

TableCheck CheckTable(std::string_view name, std::string_view bytes, tables::TableKind expected) {
    // CP852 has one byte for each character, so a letter such as "Č", two bytes in UTF-8, counts
    // once towards the name's length.
    if (!tables::IsUploadedTableName(platform::Utf8ToCp852(name)))
        return {tables::tkNone, "ni ime tabele (do 8 črk ali številk in .DAT)"};
    if (bytes.size() > kMaxTableBytes) return {tables::tkNone, "je daljša, kot sme biti oddana tabela"};
    const auto file = cli::AsBytes(bytes);
    const tables::TableKind kind = tables::KindOfHeader(file);
    if (kind == tables::tkNone) return {kind, "ni programska tabela (nima glave)"};
    if (expected != tables::tkNone && kind != expected)
        return {kind, "je tabela mape " + std::string(tables::KindName(kind)) + ", naloga pa zahteva tabelo mape " +
                          std::string(tables::KindName(expected))};
    // The row checks below depend on the kind's layout, so they come after tkNone has been ruled
    // out.
    const tables::TableKindInfo& info = tables::KindInfo(kind);
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (tables::RowCount(info, size) == 0) return {kind, "nima vrstic"};
    if (tables::PartialRecordBytes(info, size) != 0) return {kind, "njena zadnja vrstica je nepopolna"};
    if (tables::FitOf(info, file, size) != tables::FileFit::Fits) return {kind, "ima več vrstic, kot jih sme imeti tabela"};
    return {kind, {}};
}

}  // namespace serve
