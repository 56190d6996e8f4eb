#pragma once
// A grading's results for others to read: JSON for programs (docs/tools.md,
// "Machine-readable output"), and the class report a teacher hands back, as a
// self-contained HTML page or a CSV sheet.
#include <string>
#include <vector>

#include "cli/grading.h"
#include "runner/csv.h"
#include "runner/tablecheck.h"

namespace cli {

// How many of a class agree, differ and cannot be run.
struct ClassCounts {
    std::size_t agree = 0, differ = 0, unusable = 0;
    explicit ClassCounts(const std::vector<StudentResult>& results);
    // "13 tables: 3 agree, 9 differ, 1 cannot be run"
    std::string Text() const;
};

// compare's results: the reference, the scenarios, the tolerance, each student's verdict
// under each scenario with its first difference, and the counts.
std::string CompareJson(const std::string& reference, const Grader& grader, const std::vector<StudentResult>& results);

// check's findings of one file, or why it could not be read.
struct CheckedTable {
    std::string path;
    std::string problem;  // empty when the file was read
    std::vector<runner::Finding> findings;
};
std::string CheckJson(const std::vector<CheckedTable>& tables);

}  // namespace cli
