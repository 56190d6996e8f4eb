/*
 * Turns graded results into one report text, a page or a CSV sheet, and writes it in one go.
 * WriteReport joins each result with its mark and the findings of a fresh check of its table, and
 * both builders then work from those rows. They share the wording of verdicts and scenario names,
 * so the two formats say the same. The results and paths run in parallel, and the grader must hold
 * at least one run. The path's extension picks the format, so it should have passed
 * ReportPathProblem first.
 */
#include "cli/report.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "cli/figure.h"
#include "cli/tablefiles.h"
#include "cli/verdicts.h"
#include "platform/cp852.h"
#include "runner/tablecheck.h"

namespace cli {

namespace {

// One student's row of the report.
struct ReportRow {
    // Points into the results given to WriteReport, which must stay in place while the rows are
    // used.
    const StudentResult* result;
    std::string mark;
    std::vector<std::string> findings;  // check's, "ROW: message" in UTF-8
};

// A table that cannot be read yields its problem as the single finding, so the reason still shows
// in the check column. Row 0 means the finding belongs to no row and gets no "ROW: " in front.
std::vector<std::string> FindingsOf(const std::string& path) {
    std::string problem;
    const auto table = ReadTable(path, problem);
    if (!table) return {problem};
    std::vector<std::string> findings;
    for (const runner::Finding& finding : runner::CheckTable(table->kind, AsBytes(table->bytes)))
        findings.push_back((finding.row ? std::to_string(finding.row) + ": " : std::string()) +
                           platform::Cp852ToUtf8(finding.message));
    return findings;
}

// The problem is tested first, so the comparisons of a table that could not run are never indexed.
std::string ScenarioVerdict(const StudentResult& result, std::size_t scenario) {
    if (!result.problem.empty()) return "cannot be run";
    return result.comparisons[scenario].first ? "differs" : "agrees";
}

// A comparison without a first difference agrees, so counting those that have one gives the N that
// a mark rule is held against.
std::size_t DifferingScenarios(const StudentResult& result) {
    return static_cast<std::size_t>(std::count_if(result.comparisons.begin(), result.comparisons.end(),
                                                  [](const Comparison& c) { return c.first.has_value(); }));
}

// A run without a scenario has an empty name; its column is then headed "verdict".
std::string ScenarioName(const Grader& grader, std::size_t scenario) {
    return grader.runs[scenario].scenario.empty() ? std::string("verdict") : grader.runs[scenario].scenario;
}

std::string Html(std::string_view text) { return MarkupEscaped(text); }

std::string HtmlReport(const ReportContext& context, const Grader& grader, const std::vector<ReportRow>& rows,
                       const std::vector<StudentResult>& results) {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"sl\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + Html(context.reference) +
        "</title>\n<style>\n"
        "@page { size: A4 landscape; margin: 12mm; }\n"
        "body { font: 10pt sans-serif; margin: 0; }\n"
        "table { border-collapse: collapse; width: 100%; }\n"
        "th, td { border: 1px solid #999; padding: 2px 4px; text-align: left; vertical-align: top; }\n"
        "tr { break-inside: avoid; }\n"
        ".agrees { background: #dfd; } .differs { background: #fdd; } .cannot { background: #ddd; }\n"
        "figure { break-inside: avoid; page-break-inside: avoid; margin: 0 0 6mm; }\n"
        "figure svg { width: 100%; height: auto; }\n"
        "</style>\n</head>\n<body>\n<h1>" + Html(context.reference) + ": " + ClassCounts(results).Text() + "</h1>\n<p>";
    for (std::size_t i = 0; i < grader.runs.size(); ++i)
        if (!grader.runs[i].scenario.empty()) html += (i ? ", " : "scenarios ") + Html(grader.runs[i].scenario);
    // The scenario list above stays empty for an unnamed run, and then the "; " that would follow
    // it is left out too. front() needs at least one run.
    html += (grader.runs.front().scenario.empty() ? "" : "; ") + std::string("compared ") + ToleranceText(grader.grading) +
            "; marks " + Html(context.marks.Text()) + "</p>\n<table>\n<thead><tr><th>student</th><th>mark</th>";
    for (std::size_t i = 0; i < grader.runs.size(); ++i) html += "<th>" + Html(ScenarioName(grader, i)) + "</th>";
    html += "<th>first difference</th><th>signals differing</th><th>check</th></tr></thead>\n<tbody>\n";
    for (const ReportRow& row : rows) {
        const StudentResult& result = *row.result;
        html += "<tr><td>" + Html(result.name) + "</td><td>" + Html(row.mark) + "</td>";
        for (std::size_t i = 0; i < grader.runs.size(); ++i) {
            const std::string verdict = ScenarioVerdict(result, i);
            // The class is the verdict's first word: "cannot be run" gives "cannot", while
            // "differs" has no space and is taken whole. The style sheet's class names have to
            // follow the wording in ScenarioVerdict.
            html += "<td class=\"" + verdict.substr(0, verdict.find(' ')) + "\">" + verdict + "</td>";
        }
        std::string first, differing;
        if (!result.problem.empty()) {
            first = result.problem;
        } else if (!result.Agrees()) {
            const std::size_t scenario = result.FirstDiffering();
            // The scenario is named only when there are several to tell apart.
            first = (grader.runs.size() > 1 ? grader.runs[scenario].scenario + ": " : std::string()) +
                    DifferenceText(*result.comparisons[scenario].first);
            differing = std::to_string(result.comparisons[scenario].differing.size());
        }
        // The link's target is the id given to the student's figure further down, so both must be
        // built from the name in the same way.
        if (!result.problem.empty() || result.Agrees()) html += "<td>" + Html(first) + "</td><td>" + differing + "</td>";
        else html += "<td><a href=\"#chart-" + Html(result.name) + "\">" + Html(first) + "</a></td><td>" + differing + "</td>";
        std::string findings;
        // Each finding is escaped before joining, so that the line breaks between them stay
        // markup.
        for (const std::string& finding : row.findings) findings += (findings.empty() ? "" : "<br>") + Html(finding);
        html += "<td>" + findings + "</td></tr>\n";
    }
    html += "</tbody>\n</table>\n";
    for (const ReportRow& row : rows) {
        const StudentResult& result = *row.result;
        // Only a table that ran, differs and kept its chart gets a figure, drawn for the first
        // differing scenario.
        if (!result.problem.empty() || result.Agrees() || !result.charted) continue;
        html += "<figure id=\"chart-" + Html(result.name) + "\">\n<figcaption>" + Html(result.name) +
                Html(grader.Under(result.FirstDiffering())) + "</figcaption>\n" +
                FigureSvg(ComparisonChart(grader, result)) + "</figure>\n";
    }
    return html + "</body>\n</html>\n";
}

std::string CsvReport(const ReportContext& context, const Grader& grader, const std::vector<ReportRow>& rows) {
    const runner::CsvStyle& csv = context.csv;
    const char s = csv.separator;
    std::string text = csv.FileStart() + "student" + s + "mark";
    for (std::size_t i = 0; i < grader.runs.size(); ++i) text += s + csv.Text(ScenarioName(grader, i));
    // The separator is made a string here because a char plus a literal would be pointer
    // arithmetic, not text.
    text += std::string(1, s) + "cannot be run" + s + "scenario of the first difference" + s + "time [s]" + s + "signal" +
            s + "reference" + s + "student" + s + "reference row" + s + "student row" + s + "signals differing" + s +
            "check findings" + s + "check\n";
    for (const ReportRow& row : rows) {
        const StudentResult& result = *row.result;
        text += csv.Text(result.name) + s + csv.Text(row.mark);
        // The verdicts are fixed words without a comma or semicolon, so they go in without
        // csv.Text, unlike names and messages.
        for (std::size_t i = 0; i < grader.runs.size(); ++i) text += s + ScenarioVerdict(result, i);
        text += s + csv.Text(result.problem);
        if (result.problem.empty() && !result.Agrees()) {
            const std::size_t scenario = result.FirstDiffering();
            const Comparison& comparison = result.comparisons[scenario];
            const Difference& d = *comparison.first;
            // Row 0 means no row, and its cell stays empty.
            const auto rowText = [](const ChartedRow& r) {
                return r.row ? std::to_string(r.row) + " " + platform::Cp852ToUtf8(r.comment) : std::string();
            };
            // Milliseconds become seconds: 1250 is written as 1.25 s, in the style's own number
            // format.
            text += s + csv.Text(grader.runs[scenario].scenario) + s + csv.Number(d.ms / 1000.0, 3) + s +
                    csv.Text(d.signal) + s + csv.Text(d.referenceValue) + s + csv.Text(d.studentValue) + s +
                    csv.Text(rowText(d.referenceRow)) + s + csv.Text(rowText(d.studentRow)) + s +
                    std::to_string(comparison.differing.size());
        } else {
            // Eight empty cells stand for scenario, time, signal, two values, two rows and the
            // count. Adding a column to the branch above means raising this number, or the check
            // columns shift for these students.
            text += std::string(8, s);
        }
        std::string findings;
        for (const std::string& finding : row.findings) findings += (findings.empty() ? "" : "; ") + finding;
        text += s + std::to_string(row.findings.size()) + s + csv.Text(findings) + '\n';
    }
    return text;
}

// Only the path's end is lowered, so `extension` must be given in lower case; "Class.HTML" then
// matches ".html".
bool EndsWith(const std::string& path, std::string_view extension) {
    if (path.size() < extension.size()) return false;
    std::string end = path.substr(path.size() - extension.size());
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == extension;
}

}  // namespace

std::optional<MarkScale> MarkScale::Parse(std::string_view text, std::string& problem) {
    MarkScale scale;
    scale.text_ = text;
    // The bound is <= so that an empty text or a trailing comma yields an empty rule, which is
    // refused below. After the last rule, start is size + 1 and the loop ends.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view rule = text.substr(start, comma - start);
        start = comma + 1;
        const std::size_t colon = rule.find(':');
        const std::string_view condition = colon == std::string_view::npos ? std::string_view{} : rule.substr(colon + 1);
        unsigned scenarios = 0;
        // The number must reach the end of the condition: "2" passes, "2x" and "-1" do not.
        const bool number = !condition.empty() &&
                            std::from_chars(condition.data(), condition.data() + condition.size(), scenarios).ptr ==
                                condition.data() + condition.size();
        if (colon == 0 || colon == std::string_view::npos ||
            !(number || condition == "agree" || condition == "runs" || condition == "*")) {
            problem = "--marks: not MARK:agree, MARK:N (at most N scenarios differ), MARK:runs or MARK:*: " +
                      std::string(rule);
            return std::nullopt;
        }
        scale.rules_.push_back({std::string(rule.substr(0, colon)), std::string(condition)});
    }
    return scale;
}

// Rules are tried in their written order, so stricter ones belong first. With the default scale,
// two differing scenarios fail "agree" and "1", then hold for "2" and give mark 3. A table that
// cannot be run meets neither "runs" nor a number and falls through to "*", mark 1. The number
// test relies on Parse having let only digits or the three words through.
std::string MarkScale::MarkOf(const StudentResult& result) const {
    for (const Rule& rule : rules_) {
        const bool holds = rule.condition == "*" || (rule.condition == "runs" && result.problem.empty()) ||
                           (rule.condition == "agree" && result.Agrees()) ||
                           (result.problem.empty() && rule.condition.find_first_not_of("0123456789") == std::string::npos &&
                            DifferingScenarios(result) <= std::stoul(rule.condition));
        if (holds) return rule.mark;
    }
    return {};
}

std::string ReportPathProblem(const std::string& path) {
    return EndsWith(path, ".html") || EndsWith(path, ".csv") ? std::string()
                                                              : path + ": a report is a .html or a .csv file";
}

bool IsPageReport(const std::string& path) { return EndsWith(path, ".html"); }

std::string WriteReport(const std::string& path, const ReportContext& context, const Grader& grader,
                        const std::vector<StudentResult>& results, const std::vector<std::string>& paths) {
    std::vector<ReportRow> rows;
    for (std::size_t i = 0; i < results.size(); ++i)
        rows.push_back({&results[i], context.marks.MarkOf(results[i]), FindingsOf(paths[i])});
    // Whatever is not .csv becomes the page.
    const std::string text =
        EndsWith(path, ".csv") ? CsvReport(context, grader, rows) : HtmlReport(context, grader, rows, results);
    std::string problem;
    // WriteWholeFile leaves its reason in `problem`, which is returned as it stands.
    WriteWholeFile(path, text, problem);
    return problem;
}

}  // namespace cli
