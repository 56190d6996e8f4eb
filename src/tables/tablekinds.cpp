/*
 * Parses the three row templates once, on the first call for whichever kind, and hands out
 * references that stay valid until the program ends.
 */
#include "tables/tablekinds.h"

namespace tables {

const TemplateLayout& LayoutOf(TableKind kind) {
    static const TemplateLayout general = ParseTemplate(kGeneralTable.RowTemplate);
    static const TemplateLayout trafficLight = ParseTemplate(kTrafficLightTable.RowTemplate);
    static const TemplateLayout measurement = ParseTemplate(kMeasurementTable.RowTemplate);
    // Unknown kinds get a layout without fields.
    static const TemplateLayout none;
    switch (kind) {
    case tkGeneral: return general;
    case tkTrafficLight: return trafficLight;
    case tkMeasurement: return measurement;
    default: return none;
    }
}

}  // namespace tables
