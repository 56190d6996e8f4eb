#pragma once
// The run log as CSV: one line per executed row, one column per signal of the table's
// kind, named as the table's columns (docs/tabletext.md, "Run logs").
#include <string>
#include <vector>

#include "cli/simulation.h"
#include "cli/tablefiles.h"
#include "runner/csv.h"

namespace cli {

std::string RunLogCsv(const TableFile& table, const std::vector<LoggedRow>& rows, const runner::CsvStyle& style);

}  // namespace cli
