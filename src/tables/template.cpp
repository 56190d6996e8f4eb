/*
 * Looks a field up by its number; gaps and separators carry 0, so 0 finds nothing.
 */
#include "tables/template.h"

namespace tables {

const TemplateItem* FindField(const TemplateLayout& layout, std::uint16_t number) {
    if (number == 0) return nullptr;
    for (const TemplateItem& item : layout.Items)
        if (item.FieldNumber == number) return &item;
    return nullptr;
}

}  // namespace tables
