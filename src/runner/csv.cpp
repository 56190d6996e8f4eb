/*
 * Formats numbers and text cells for a CSV style and picks that style by name or from the
 * environment; joining cells with the separator is left to callers such as PointsCsv.
 */
#include "runner/csv.h"

#include <cstdio>
#include <cstdlib>

namespace runner {

std::string CsvStyle::Number(double value, int decimals) const {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string number = text;
    if (decimalPoint != '.')
        if (const std::size_t point = number.find('.'); point != std::string::npos) number[point] = decimalPoint;
    return number;
}

std::string CsvStyle::Text(std::string_view utf8) const {
    // The closing '\0' ends the set for find_first_of, which takes it as a C string.
    const char special[] = {separator, '"', '\n', '\r', '\0'};
    const bool quote = utf8.find_first_of(special) != std::string_view::npos || utf8.starts_with(' ') ||
                       utf8.ends_with(' ');
    if (!quote) return std::string(utf8);
    std::string quoted = "\"";
    // Quotes inside are doubled: a"b becomes "a""b".
    for (char c : utf8) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

std::optional<CsvStyle> CsvStyleNamed(std::string_view name) {
    if (name == "plain") return kPlainCsv;
    if (name == "sl") return kSloveneCsv;
    return std::nullopt;
}

CsvStyle CsvStyleOfEnvironment() {
    // getenv gives null for an unset variable, which a string_view must not be built from.
    const char* name = std::getenv("DRONVIK_CSV");
    return CsvStyleNamed(name ? name : "").value_or(kPlainCsv);
}

}  // namespace runner
