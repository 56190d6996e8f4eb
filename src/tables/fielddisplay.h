#pragma once
// The text a field shows in a row line or while it is being edited.
#include <cstdint>
#include <span>
#include <string>

#include "tables/template.h"

namespace tables {

enum class FieldShow : std::uint8_t {
    Formatted,        // a row line: zero numbers and blank texts show as blanks
    Editing,          // the field being edited: every value shows
    EditingNegative,  // editing, with a minus typed in front of a value not yet negative
};

// Exactly as many characters as the item's picture (one for a separator). With no row
// (an empty span) a field shows as blanks.
std::string DisplayText(const TemplateItem& item, std::span<const std::uint8_t> row, FieldShow show);

// The characters of a numeric field's positions (no point), or as many asterisks when
// the value does not fit them.
std::string NumericPositionsText(double value, const TemplateItem& item, FieldShow show);

// The calculator-style text a numeric field is edited in: the value right-aligned in
// positions + 1 characters with its decimals ("rr.r": 5 is " 5.0"), in positions
// characters when there are no decimals. Longer when the value does not fit.
std::string NumericEditText(double value, const TemplateItem& item);

}  // namespace tables
