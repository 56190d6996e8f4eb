#pragma once
// The class report a teacher hands back (docs/tools.md, "Class reports"): a row a student
// with the verdict under each scenario, the first difference with the rows, the number of
// differing signals, what `check` finds and a mark; as a self-contained HTML page that
// prints on A4 with the chart of every differing student, or as a CSV sheet.
#include <optional>
#include <string>
#include <vector>

#include "cli/grading.h"
#include "runner/csv.h"

namespace cli {

// "5:agree,4:1,3:2,2:runs,1:*": the first rule that holds gives the mark. A rule's
// condition is `agree` (under every scenario), a number N (at most N scenarios differ),
// `runs` (the table can be run) or `*` (any table).
class MarkScale {
public:
    static constexpr std::string_view kDefault = "5:agree,4:1,3:2,2:runs,1:*";
    // Nothing, with `problem` set, for a rule that is not MARK:CONDITION.
    static std::optional<MarkScale> Parse(std::string_view text, std::string& problem);

    std::string MarkOf(const StudentResult& result) const;  // empty when no rule holds
    const std::string& Text() const { return text_; }

private:
    struct Rule {
        std::string mark, condition;
    };
    std::vector<Rule> rules_;
    std::string text_;
};

// What the report shows beside the grading.
struct ReportContext {
    std::string reference;
    MarkScale marks;
    runner::CsvStyle csv;
};

// Why a report cannot go to `path` (not .html or .csv); empty when it can.
std::string ReportPathProblem(const std::string& path);
// Whether the report to `path` is the page, which shows charts.
bool IsPageReport(const std::string& path);

// The report of `results` (each graded with its chart kept, and their paths in `paths`)
// written to `path`, by its extension; an error text, empty when written.
std::string WriteReport(const std::string& path, const ReportContext& context, const Grader& grader,
                        const std::vector<StudentResult>& results, const std::vector<std::string>& paths);

}  // namespace cli
