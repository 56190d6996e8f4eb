#pragma once
// The run log as CSV: one line per executed row, one column per signal of the table's
// kind, named as the table's columns (docs/tabletext.md, "Run logs").
#include <string>
#include <vector>

#include "cli/simulation.h"
#include "runner/csv.h"

namespace cli {

class RunLogCsv {
public:
    RunLogCsv(tables::TableKind kind, const runner::CsvStyle& style);
    ~RunLogCsv();
    RunLogCsv(const RunLogCsv&) = delete;
    RunLogCsv& operator=(const RunLogCsv&) = delete;

    // The byte-order mark when the style has one, and the line of column names.
    std::string Header() const;
    std::string Line(const LoggedRow& row) const;

    struct Column;  // a signal's name and how its cell reads

private:
    runner::CsvStyle style_;
    std::vector<Column> columns_;
};

}  // namespace cli
