/*
 * Turns a field of a row into text exactly as wide as its picture. DisplayText deals with
 * separators, literals and an empty row before it reads a value. Numbers then go through
 * NumericPositionsText and texts through TextFieldShown, and the result is merged into the
 * picture, whose own characters, such as a decimal point, stay in place.
 */
#include "tables/fielddisplay.h"

#include <cmath>

#include "tables/real6.h"
#include "tables/rowrecord.h"

namespace tables {

namespace {

// Beyond this the original display gave up on a number, whatever the positions.
constexpr double kLargestShown = 1e35;

bool IsBlankText(std::string_view text) {
    // The explicit length of 2 keeps the zero byte in the set; read as a C string it would end
    // there.
    return text.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos;
}

// Fills the picture's editable positions from the right with the text's characters
// from its end; literal characters of the picture stay.
std::string MergeIntoPicture(const TemplateItem& item, std::string_view text) {
    std::string shown(item.Picture.begin(), item.Picture.end());
    std::size_t next = text.size();
    for (std::size_t i = shown.size(); i-- > 0;) {
        // A zero byte in the picture marks an editable position.
        if (shown[i] != 0) continue;
        shown[i] = next > 0 ? text[--next] : ' ';
    }
    return shown;
}

std::string TextFieldShown(const TemplateItem& item, std::string_view text, FieldShow show) {
    if (show == FieldShow::Formatted && IsBlankText(text)) return std::string(item.Picture.size(), ' ');
    // Padding to the full count keeps a short text at the left although the merge fills from the
    // right; a longer one loses its end.
    std::string positions(item.EditCount, ' ');
    const std::string_view shown = text.substr(0, positions.size());
    positions.replace(0, shown.size(), shown);
    return MergeIntoPicture(item, positions);
}

}  // namespace

std::string NumericPositionsText(double value, const TemplateItem& item, FieldShow show) {
    const int positions = item.EditCount;
    const int decimals = item.Decimals;
    // One column more than the field has shows whether the value fits. For "rr.r", 5 gives "
    // 5.0", then "  50" without the point and " 50" at the end; 100 gives "1000", has no blank in
    // front and becomes "***".
    std::string text = FormatFixed(value, decimals > 0 ? positions + 2 : positions + 1, decimals);
    if (decimals > 0) {
        const std::size_t point = text.find('.');
        if (point != std::string::npos) text.erase(point, 1);
    }
    if (show == FieldShow::EditingNegative && !(value < 0)) {
        const std::size_t firstDigit = text.find_first_not_of(' ');
        if (firstDigit != std::string::npos && firstDigit > 0) text[firstDigit - 1] = '-';
    }
    if (text.empty() || text[0] != ' ' || std::fabs(value) > kLargestShown)
        return std::string(static_cast<std::size_t>(positions), '*');
    return text.substr(1);
}

std::string NumericEditText(double value, const TemplateItem& item) {
    const int decimals = item.Decimals;
    return FormatFixed(value, decimals > 0 ? item.EditCount + 1 : item.EditCount, decimals);
}

std::string DisplayText(const TemplateItem& item, std::span<const std::uint8_t> row, FieldShow show) {
    if (item.IsSeparator()) return std::string(1, item.TypeLetter);
    if (!item.IsField()) return std::string(item.Picture.begin(), item.Picture.end());
    if (row.empty()) return std::string(item.Picture.size(), ' ');
    if (item.IsNumeric()) {
        const double value = FieldValue(row, item);
        if (value == 0 && show == FieldShow::Formatted) return std::string(item.Picture.size(), ' ');
        return MergeIntoPicture(item, NumericPositionsText(value, item, show));
    }
    return TextFieldShown(item, FieldText(row, item), show);
}

}  // namespace tables
