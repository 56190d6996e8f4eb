/*
 * Turns executed rows into CSV text whose columns depend on the kind of table. The constructor
 * builds one list of columns, each a name with a function that reads its cell from a row. Header
 * and Line both walk that list, so names and cells stay in step. Time, row number and comment come
 * before the listed columns and the "ran" flag after them.
 */
#include "cli/runlog.h"

#include <functional>

#include "platform/cp852.h"

namespace cli {

struct RunLogCsv::Column {
    std::string name;
    std::function<std::string(const LoggedRow&, const runner::CsvStyle&)> cell;
};

namespace {

// Shifting comes before masking: Bit(0x05, 2) shifts to 1 and gives "1", Bit(0x05, 1) shifts to 2
// and gives "0".
std::string Bit(unsigned bits, int bit) { return (bits >> bit & 1u) ? "1" : "0"; }

// The lamps' places in the output latches: red of lights 1 and 2 on bits 0 and 1, yellow
// on 4 and 5, green on 8 and 9; in the table's column order.
constexpr struct {
    const char* name;
    int bit;
} kLamps[] = {{"RD1", 0}, {"RU1", 4}, {"ZE1", 8}, {"RD2", 1}, {"RU2", 5}, {"ZE2", 9}};

std::vector<RunLogCsv::Column> ColumnsOf(tables::TableKind kind) {
    std::vector<RunLogCsv::Column> columns;
    // Adds `count` columns numbered from 1, column k+1 reading bit k of what `field` takes from
    // the row. The cell functions outlive this call, so they copy `field` and `k` instead of
    // referring to them.
    const auto bits = [&](const char* prefix, int count, auto field) {
        for (int k = 0; k < count; ++k)
            columns.push_back({prefix + std::to_string(k + 1), [field, k](const LoggedRow& row, const runner::CsvStyle&) {
                                   return Bit(field(row), k);
                               }});
    };
    const auto inputs = [](const LoggedRow& row) { return unsigned{row.inputs}; };
    const auto relays = [](const LoggedRow& row) { return unsigned{row.relays}; };
    switch (kind) {
    case tables::tkGeneral:
        bits("V", 8, inputs);
        bits("I", 12, [](const LoggedRow& row) { return unsigned{row.outputs}; });
        bits("R", 4, relays);
        break;
    case tables::tkTrafficLight:
        bits("V", 4, inputs);
        for (const auto& lamp : kLamps)
            columns.push_back({lamp.name, [bit = lamp.bit](const LoggedRow& row, const runner::CsvStyle&) {
                                   return Bit(row.lamps, bit);
                               }});
        break;
    default:
        bits("V", 2, inputs);
        bits("R", 2, relays);
        break;
    }
    // Traffic light tables get no converter columns; the other kinds end with both.
    if (kind != tables::tkTrafficLight) {
        columns.push_back({"D/A [V]", [](const LoggedRow& row, const runner::CsvStyle& style) {
                               return style.Number(row.dacVolts, 2);
                           }});
        columns.push_back({"A/D [V]", [](const LoggedRow& row, const runner::CsvStyle& style) {
                               // A row without an A/D value gets an empty cell, not a zero, and
                               // its separator is still written, so the later cells stay under
                               // their names.
                               return row.adcVolts ? style.Number(*row.adcVolts, 2) : std::string();
                           }});
    }
    return columns;
}

}  // namespace

RunLogCsv::RunLogCsv(tables::TableKind kind, const runner::CsvStyle& style) : style_(style), columns_(ColumnsOf(kind)) {}

// Defined here because destroying the vector needs the complete Column, which the header only
// declares.
RunLogCsv::~RunLogCsv() = default;

// With a comma as separator, a measurement table gives "time [s],row,comment,V1,V2,R1,R2,D/A
// [V],A/D [V],ran" after the style's file start.
std::string RunLogCsv::Header() const {
    const char s = style_.separator;
    std::string header = style_.FileStart() + "time [s]" + s + "row" + s + "comment";
    for (const Column& column : columns_) header += s + column.name;
    return header + s + "ran\n";
}

std::string RunLogCsv::Line(const LoggedRow& row) const {
    const char s = style_.separator;
    // Dividing by 1000.0 keeps the milliseconds, which integer division would drop: 1250 ms is
    // 1.25 s, passed on with three decimals. The comment is converted from code page 852 to UTF-8
    // before the style formats it as text.
    std::string line = style_.Number(row.ms / 1000.0, 3) + s + std::to_string(row.row) + s +
                       style_.Text(platform::Cp852ToUtf8(row.comment));
    for (const Column& column : columns_) line += s + column.cell(row, style_);
    return line + s + (row.ran ? "1\n" : "0\n");
}

}  // namespace cli
