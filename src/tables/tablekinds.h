#pragma once
// The three kinds of program table and the constants that define each.
#include <cstdint>
#include <string_view>

#include "platform/cp852.h"
#include "tables/template.h"

namespace tables {

enum TableKind : std::uint8_t {
    tkNone = 0,
    tkGeneral = 1,
    tkTrafficLight = 2,
    tkMeasurement = 5,
};

struct TableKindInfo {
    std::string_view FileHeader;     // the first HeaderLength bytes of every file of the kind
    std::string_view RowTemplate;
    std::string_view ColumnCaption;  // one character per display column
    std::uint16_t HeaderLength = 0;
    std::uint16_t RecordSize = 0;
    std::uint16_t DisplayWidth = 0;
};

namespace detail {
constexpr TableKindInfo MakeKind(std::string_view header, std::string_view rowTemplate,
                                 std::string_view caption) {
    const TemplateSizes sizes = MeasureTemplate(rowTemplate);
    return {header, rowTemplate, caption, static_cast<std::uint16_t>(header.size()), sizes.RecordSize,
            sizes.DisplayWidth};
}
}  // namespace detail

inline constexpr TableKindInfo kGeneralTable = detail::MakeKind(
    "SEKVENCNA PROGRAMSKA DATOTEKA   Avtor : Orvendalkostini  \r\n\x1A"_cp,
    "rr.r║ss|ss|ss|ss|ss|ss|ss|ss║ss  |rr.r|rr.r║sss|sss|sss║ss|ss|ss|ss║ssssssssssssssssssss║ss  |rr.r║ss|ss|ss|ss|ss|ss|ss|ss|ss|ss |ss |ss |"_cp,
    " ČAS│V1 V2 V3 V4 V5 V6 V7 V8│ADvh  Sp   Zg │ M1  M2  M3│R1 R2 R3 R4│      KOMENTAR      │DAiz Vred│I1 I2 I3 I4 I5 I6 I7 I8 I9 I10 I11 I12 "_cp);

inline constexpr TableKindInfo kTrafficLightTable = detail::MakeKind(
    "APLIKACIJA SEMAFOR "_cp,
    "rr.r║ss|ss|ss|ss║   ║ss |ss |ss |ss |ss |ss  ║ssssssssssssssssssss║"_cp,
    " ČAS│V1 V2 V3 V4│   │RD1 RU1 ZE1 RD2 RU2 ZE2 │       KOMENTAR     │"_cp);

inline constexpr TableKindInfo kMeasurementTable = detail::MakeKind(
    "PROGRAMIRANJE MERITEV KARAKTERISTIK IN ODZIVOV !"_cp,
    "rr.r║s |s ║s |s ║s   │rr      ║ssssssssssssssssssss║"_cp,
    " ČAS║V1 V2║R1 R2║DAiz│Vrednost║      KOMENTAR      │"_cp);

// An empty kind for tkNone and for bytes that name no kind.
inline constexpr TableKindInfo kNoTable{};

constexpr const TableKindInfo& KindInfo(TableKind kind) {
    switch (kind) {
    case tkGeneral: return kGeneralTable;
    case tkTrafficLight: return kTrafficLightTable;
    case tkMeasurement: return kMeasurementTable;
    default: return kNoTable;
    }
}

// The parsed template of a kind, built once.
const TemplateLayout& LayoutOf(TableKind kind);

}  // namespace tables
