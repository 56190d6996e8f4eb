#include "tables/rowrecord.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "tables/real6.h"

namespace tables {

namespace {

// The item's bytes, or nothing when the item does not lie inside the row.
template <typename Byte>
std::span<Byte> FieldBytes(std::span<Byte> row, const TemplateItem& item) {
    // The sum is formed in size_t so that it cannot wrap in a narrower type. A field ending
    // exactly at the row's end is accepted.
    if (!item.IsField() || std::size_t{item.DataOffset} + item.DataSize > row.size()) return {};
    return row.subspan(item.DataOffset, item.DataSize);
}

}  // namespace

std::string_view FieldText(std::span<const std::uint8_t> row, const TemplateItem& item) {
    const auto field = FieldBytes(row, item);
    if (field.empty()) return {};
    // Byte 0 is the length, so a field of 9 bytes holds at most 8 characters, even if the byte
    // says 200.
    const std::size_t length = std::min<std::size_t>(field[0], field.size() - 1);
    return {reinterpret_cast<const char*>(field.data() + 1), length};
}

void SetFieldText(std::span<std::uint8_t> row, const TemplateItem& item, std::string_view text) {
    const auto field = FieldBytes(row, item);
    if (field.empty()) return;
    const std::size_t length = std::min(text.size(), field.size() - 1);
    // The text may be a view of this very field (a field cut to its first characters).
    if (length > 0) std::memmove(field.data() + 1, text.data(), length);
    field[0] = static_cast<std::uint8_t>(length);
}

double FieldValue(std::span<const std::uint8_t> row, const TemplateItem& item) {
    const auto field = FieldBytes(row, item);
    if (field.size() < 6) return 0.0;
    Real6 real;
    std::copy_n(field.begin(), real.bytes.size(), real.bytes.begin());
    return Real6ToDouble(real);
}

void SetFieldValue(std::span<std::uint8_t> row, const TemplateItem& item, double value) {
    const auto field = FieldBytes(row, item);
    // A field too short for a whole Real6 is left untouched rather than partly written.
    if (field.size() < 6) return;
    const Real6 real = DoubleToReal6(value);
    std::copy(real.bytes.begin(), real.bytes.end(), field.begin());
}

namespace {

// A kind's items by field number (nullptr where it has none), as FindField finds them.
std::vector<const TemplateItem*> IndexFields(const TemplateLayout& layout) {
    std::vector<const TemplateItem*> index;
    for (const TemplateItem& item : layout.Items) {
        if (item.FieldNumber == 0) continue;
        if (index.size() <= item.FieldNumber) index.resize(item.FieldNumber + 1u, nullptr);
        if (!index[item.FieldNumber]) index[item.FieldNumber] = &item;
    }
    return index;
}

// Resolved once per kind: every field of every row a run reads is looked up here.
const std::vector<const TemplateItem*>& FieldIndex(TableKind kind) {
    static const auto general = IndexFields(LayoutOf(tkGeneral));
    static const auto trafficLight = IndexFields(LayoutOf(tkTrafficLight));
    static const auto measurement = IndexFields(LayoutOf(tkMeasurement));
    static const std::vector<const TemplateItem*> none;
    switch (kind) {
    case tkGeneral: return general;
    case tkTrafficLight: return trafficLight;
    case tkMeasurement: return measurement;
    default: return none;
    }
}

}  // namespace

const TemplateItem& FieldItem(TableKind kind, std::uint16_t fieldNumber) {
    static const TemplateItem noField;
    const auto& index = FieldIndex(kind);
    const TemplateItem* item = fieldNumber < index.size() ? index[fieldNumber] : nullptr;
    return item != nullptr ? *item : noField;
}

}  // namespace tables
