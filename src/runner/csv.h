#pragma once
// CSV as spreadsheets read it. The plain style is what programs expect (comma, decimal
// point); the Slovene style is what a spreadsheet in a Slovene locale opens directly:
// semicolons, decimal commas, UTF-8 with a byte-order mark.
#include <optional>
#include <string>
#include <string_view>

namespace runner {

struct CsvStyle {
    char separator = ',';
    char decimalPoint = '.';
    bool byteOrderMark = false;

    // The start of a file: the byte-order mark when the style has one.
    std::string FileStart() const { return byteOrderMark ? "\xEF\xBB\xBF" : ""; }
    // `value` with `decimals` places and the style's decimal point.
    std::string Number(double value, int decimals) const;
    // A text cell, quoted when it holds the separator, a quote, a line end or blanks at
    // either end.
    std::string Text(std::string_view utf8) const;
};

inline constexpr CsvStyle kPlainCsv{};
inline constexpr CsvStyle kSloveneCsv{';', ',', true};

// "plain" or "sl"; nothing for any other name.
std::optional<CsvStyle> CsvStyleNamed(std::string_view name);
// The style DRONVIK_CSV names for the measurement points; plain when it is unset or
// names none.
CsvStyle CsvStyleOfEnvironment();

}  // namespace runner
