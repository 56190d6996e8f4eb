#pragma once
// Row records and their fields. A text field is a length byte and its characters; a
// numeric field is a Real6. Field offsets come from the kind's parsed template.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "tables/tablekinds.h"
#include "tables/template.h"

namespace tables {

// --- Fields of any record, by template item ---------------------------------------

// The first n characters, n being the length byte but never more than the field's
// positions: a damaged length byte cannot reach past the field.
std::string_view FieldText(std::span<const std::uint8_t> row, const TemplateItem& item);
// Stores at most the field's positions; the bytes after the new length stay as they were.
void SetFieldText(std::span<std::uint8_t> row, const TemplateItem& item, std::string_view text);
double FieldValue(std::span<const std::uint8_t> row, const TemplateItem& item);
void SetFieldValue(std::span<std::uint8_t> row, const TemplateItem& item, double value);

// --- The fields of the three kinds, numbered as their templates number them --------

enum class GeneralField : std::uint16_t {
    Cas = 1, V1, V2, V3, V4, V5, V6, V7, V8, ADvh, Sp, Zg, M1, M2, M3, R1, R2, R3, R4,
    Komentar, DAiz, Vred, I1, I2, I3, I4, I5, I6, I7, I8, I9, I10, I11, I12,
};
enum class TrafficLightField : std::uint16_t {
    Cas = 1, V1, V2, V3, V4, RD1, RU1, ZE1, RD2, RU2, ZE2, Komentar,
};
enum class MeasurementField : std::uint16_t {
    Cas = 1, V1, V2, R1, R2, DAiz, Vrednost, Komentar,
};

// Field k (1-based) of a numbered group: Nth(GeneralField::I1, 10) is I10.
template <typename Field>
constexpr Field Nth(Field first, int k) {
    return static_cast<Field>(static_cast<int>(first) + k - 1);
}

// The item of a field of a kind; an item without data when the kind has no such field.
const TemplateItem& FieldItem(TableKind kind, std::uint16_t fieldNumber);

template <TableKind Kind, typename Field>
struct RowRecord {
    static constexpr std::size_t kSize = KindInfo(Kind).RecordSize;
    std::array<std::uint8_t, kSize> bytes{};

    std::string_view Text(Field field) const { return FieldText(bytes, Item(field)); }
    void SetText(Field field, std::string_view text) { SetFieldText(bytes, Item(field), text); }
    double Value(Field field) const { return FieldValue(bytes, Item(field)); }
    void SetValue(Field field, double value) { SetFieldValue(bytes, Item(field), value); }

    static const TemplateItem& Item(Field field) {
        return FieldItem(Kind, static_cast<std::uint16_t>(field));
    }
};

using GeneralRow = RowRecord<tkGeneral, GeneralField>;
using TrafficLightRow = RowRecord<tkTrafficLight, TrafficLightField>;
using MeasurementRow = RowRecord<tkMeasurement, MeasurementField>;

static_assert(sizeof(GeneralRow) == 135 && sizeof(TrafficLightRow) == 57 && sizeof(MeasurementRow) == 43);

}  // namespace tables
