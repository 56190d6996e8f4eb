// Any template parses into items that tile the row and whose fields tile the record;
// every item shows as wide as it is, over any row bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "tables/fielddisplay.h"
#include "tables/rowrecord.h"
#include "tables/template.h"

using namespace tables;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // First byte: template length; the template; the rest: row bytes.
    if (size == 0) return 0;
    const std::size_t templateLength = std::min<std::size_t>(data[0], size - 1);
    const std::string_view rowTemplate(reinterpret_cast<const char*>(data + 1), templateLength);
    std::vector<std::uint8_t> row(data + 1 + templateLength, data + size);

    const TemplateLayout layout = ParseTemplate(rowTemplate);
    row.resize(layout.RecordSize);
    std::uint16_t column = 0, offset = 0, fieldNumber = 0;
    for (const TemplateItem& item : layout.Items) {
        if (item.Column != column) std::abort();
        column = static_cast<std::uint16_t>(column + item.Width());
        if (item.IsField()) {
            if (item.DataOffset != offset || item.FieldNumber != ++fieldNumber) std::abort();
            offset = static_cast<std::uint16_t>(offset + item.DataSize);
        }
        for (const FieldShow show : {FieldShow::Formatted, FieldShow::Editing, FieldShow::EditingNegative})
            if (DisplayText(item, row, show).size() != item.Width()) std::abort();
        if (item.IsText() && FieldText(row, item).size() >= item.DataSize) std::abort();
    }
    if (column != layout.DisplayWidth || offset != layout.RecordSize || fieldNumber != layout.FieldCount) std::abort();
    return 0;
}
