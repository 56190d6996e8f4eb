#include "runner/rowcheck.h"

#include <utility>

namespace runner {

using tables::GeneralField;
using tables::Nth;
using tables::TrafficLightField;

namespace {

// A field's message: the words before its number, the number (none for 0), the words after.
struct Message {
    const char* before;
    int k = 0;
    const char* after = "";
    std::string Text() const { return before + (k ? std::to_string(k) : std::string()) + after; }
};

// Cuts a field that holds more than `allowed` characters; its message, made only then (a
// run checks every row), is followed by the text as it was.
template <typename Row, typename Field>
void LimitLength(Row& row, Field field, std::size_t allowed, const Message& message, RowCheck& check) {
    const std::string_view text = row.Text(field);
    if (text.size() <= allowed) return;
    check.Causes.push_back(message.Text() + std::string(text));
    row.SetText(field, text.substr(0, allowed));
}

// An input field that is neither "1" nor "0" tests nothing; it is no error.
template <typename Row, typename Field>
void ClearUnknownInputs(Row& row, Field first, int count) {
    for (int k = 1; k <= count; ++k) {
        const Field field = Nth(first, k);
        const std::string_view text = row.Text(field);
        if (text != "1" && text != "0") row.SetText(field, "");
    }
}

}  // namespace

RowCheck CheckGeneralRow(tables::GeneralRow& row) {
    RowCheck check;
    for (int k = 1; k <= 8; ++k) LimitLength(row, Nth(GeneralField::V1, k), 1, {"NAPAKA DD", k, " :  "}, check);
    for (int k = 1; k <= 12; ++k) LimitLength(row, Nth(GeneralField::I1, k), 1, {"NAPAKA IZ ", k, ":  "}, check);
    for (int k = 1; k <= 4; ++k) LimitLength(row, Nth(GeneralField::R1, k), 1, {"NAPAKA RELE", k, ":  "}, check);
    LimitLength(row, GeneralField::ADvh, 1, {"NAPAKA ADvhod:  "}, check);
    LimitLength(row, GeneralField::DAiz, 1, {"NAPAKA DAizhod:  "}, check);
    for (int k = 1; k <= 3; ++k) LimitLength(row, Nth(GeneralField::M1, k), 2, {"NAPAKA Motor ", k, ":  "}, check);
    ClearUnknownInputs(row, GeneralField::V1, 8);
    return check;
}

RowCheck CheckTrafficLightRow(tables::TrafficLightRow& row) {
    // Named as the table's columns are, for the card panel only.
    static constexpr std::pair<TrafficLightField, const char*> kSingleCharacterFields[] = {
        {TrafficLightField::V1, "NAPAKA V1:  "},   {TrafficLightField::V2, "NAPAKA V2:  "},
        {TrafficLightField::V3, "NAPAKA V3:  "},   {TrafficLightField::V4, "NAPAKA V4:  "},
        {TrafficLightField::RD1, "NAPAKA RD1:  "}, {TrafficLightField::RU1, "NAPAKA RU1:  "},
        {TrafficLightField::ZE1, "NAPAKA ZE1:  "}, {TrafficLightField::RD2, "NAPAKA RD2:  "},
        {TrafficLightField::RU2, "NAPAKA RU2:  "}, {TrafficLightField::ZE2, "NAPAKA ZE2:  "},
    };
    RowCheck check;
    check.CausesOnCommentLine = false;
    for (const auto& [field, message] : kSingleCharacterFields) LimitLength(row, field, 1, {message}, check);
    ClearUnknownInputs(row, TrafficLightField::V1, 4);
    return check;
}

namespace {
constexpr std::string_view kRowErrorWords = "PROGRAMSKA NAPAKA V VRSTICI TABELE ";
}  // namespace

std::string RowErrorLine(std::uint16_t rowCounter) {
    return std::string(kRowErrorWords) + ":" + std::to_string(rowCounter);
}

std::string RowErrorLine(std::uint16_t rowCounter, std::size_t width) {
    const std::string number = ":" + std::to_string(rowCounter);
    std::string_view words = kRowErrorWords;  // each word followed by its blank
    // Drops whole words from the end until the line fits. With ":12" and a width of 30, 35 + 3 and
    // 28 + 3 are too long, but 20 + 3 fits: "PROGRAMSKA NAPAKA V :12". The number itself is never
    // cut, even when it alone is wider.
    while (!words.empty() && words.size() + number.size() > width) {
        // The search starts before the trailing blank, or it would find that blank again and the
        // loop would never end.
        const std::size_t lastBlank = words.find_last_of(' ', words.size() - 2);
        words = lastBlank == std::string_view::npos ? std::string_view{} : words.substr(0, lastBlank + 1);
    }
    return std::string(words) + number;
}

std::string RowErrorHint(const RowCheck& check, std::size_t width) {
    if (!check.HasError()) return {};
    const std::string both = check.Causes.front() + " (TIPKA: KONEC)";
    return both.size() <= width ? both : std::string(kRowErrorKey);
}

}  // namespace runner
