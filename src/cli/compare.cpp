// dronvik compare REF STUDENT [OPTION]...: runs two tables under the same scenarios and
// compares what the card does; STUDENT may be a folder of tables, one result line each.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <ostream>
#include <system_error>

#include "cli/grading.h"
#include "cli/outputs.h"
#include "cli/tablefiles.h"
#include "cli/report.h"
#include "cli/tool.h"
#include "cli/verdicts.h"
#include "tables/tabletext.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

constexpr OptionInfo kCompareOptions[] = {
    {"--scenario", "SCEN", "run both under this scenario (docs/tools.md); again for more scenarios"},
    {"--for", "SECONDS", "press the stop key after SECONDS of each run (10 if not given)"},
    {"--tolerance", "TICKS", "let a change come up to TICKS ticks (1/18.2 s) apart (0 if not given)"},
    {"--recursive", "", "with a folder: the tables in its subfolders too, one folder a student"},
    {"--signals", "LIST", "compare only these signals, as I1-I5,R1-R3,D/A (all the table sets if not given)"},
    {"--chart", "OUT", "draw both runs' timing charts into OUT (.png or .svg), the first difference marked"},
    {"--json", "", "write the verdicts as JSON (docs/tools.md)"},
    {"--report", "OUT", "with a folder: the class report into OUT, a .html page or a .csv sheet"},
    {"--marks", "SCALE", "the report's marks, as 5:agree,4:1,3:2,2:runs,1:* (the default)"},
    {"--csv", "STYLE", "the CSV report plain (comma, decimal point) or sl (semicolon, decimal comma, BOM)"},
};

// The report's marks and CSV style, checked before anything runs.
std::optional<ReportContext> TakeReport(const Tool& tool, const Invocation& given, std::ostream& err) {
    // Shared by the checks below; whatever text it holds after them is printed as the one message.
    // Without --marks and --csv the defaults apply, so a context results even when no report is
    // asked for.
    std::string problem;
    const std::string* path = given.Value("--report");
    if (path) problem = ReportPathProblem(*path);
    const std::string* marksText = given.Value("--marks");
    auto marks = MarkScale::Parse(marksText ? *marksText : MarkScale::kDefault, problem);
    const std::string* styleName = given.Value("--csv");
    const auto style = styleName ? runner::CsvStyleNamed(*styleName) : runner::kPlainCsv;
    // The style can be missing only when a name was given, so styleName is not null here.
    if (!style) problem = "--csv: not plain or sl: " + *styleName;
    if (!problem.empty() || !marks) {
        err << Prefix(tool.info) << problem << '\n';
        return std::nullopt;
    }
    return ReportContext{given.operands[0], std::move(*marks), *style};
}

// The tables of a class in a folder (and its subfolders, `recursive`), by name.
std::vector<fs::path> TablesIn(const fs::path& folder, bool recursive) {
    std::vector<fs::path> tables;
    const auto take = [&](const fs::directory_entry& entry) {
        std::string extension = entry.path().extension().string();
        // tolower is undefined for negative values, which a plain char may hold, hence the cast.
        // Lower case lets "A.DAT" count as a table too.
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::error_code ignored;
        if (extension == ".dat" && !entry.is_directory(ignored)) tables.push_back(entry.path());
    };
    // With an error code the iterators do not throw: a folder that cannot be opened gives an empty
    // list, which CompareClass reports.
    std::error_code error;
    if (recursive)
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) take(*it);
    else
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) take(*it);
    // Directories are read in no particular order; sorting keeps the result lines and the report
    // in the same order from run to run.
    std::sort(tables.begin(), tables.end());
    return tables;
}

int CompareClass(const Tool& tool, const Grader& grader, const ReportContext& context, const fs::path& folder,
                 const Invocation& given, std::ostream& out, std::ostream& err) {
    const bool recursive = given.Has("--recursive");
    const std::vector<fs::path> paths = TablesIn(folder, recursive);
    if (paths.empty()) {
        err << Prefix(tool.info) << folder.string() << ": no tables"
            << (recursive ? "" : " (--recursive searches its subfolders)") << '\n';
        return kUnusable;
    }
    const bool json = given.Has("--json");
    const std::string* report = given.Value("--report");
    // Charts are asked of Grade only for a page report, not for a CSV sheet or plain result lines.
    const bool charts = report && IsPageReport(*report);
    std::vector<StudentResult> results;
    std::vector<std::string> tables;
    for (const fs::path& path : paths) {
        tables.push_back(path.string());
        // The path relative to the folder serves as the name, so equal file names in two
        // subfolders remain distinct.
        results.push_back(grader.Grade(path.string(), path.lexically_relative(folder).string(), charts));
        // Flushed table by table, so that a large class shows its progress. JSON must be one
        // document and waits for the end.
        if (!json) out << results.back().name << ": " << VerdictText(grader, results.back()) << std::endl;
    }
    // Written before the summary: if it fails, the code is kUnusable whatever the verdicts were,
    // and no summary or JSON follows.
    if (report) {
        if (std::string problem = WriteReport(*report, context, grader, results, tables); !problem.empty()) {
            err << Prefix(tool.info) << problem << '\n';
            return kUnusable;
        }
    }
    const ClassCounts counts(results);
    if (json) out << CompareJson(given.operands[0], grader, results);
    else out << counts.Text() << "; compared " << ToleranceText(grader.grading) << '\n';
    // Clean needs as many agreeing tables as were found: 29 of 30 gives kFindings.
    return counts.agree == paths.size() ? kClean : kFindings;
}

int CompareOne(const Tool& tool, const Grader& grader, const std::string& path, const Invocation& given,
               std::ostream& out, std::ostream& err) {
    const std::string* chartPath = given.Value("--chart");
    StudentResult result = grader.Grade(path, path, chartPath != nullptr);
    // Must come before the comparisons are looked at: a result with a problem is not a verdict.
    if (!result.problem.empty()) {
        err << Prefix(tool.info) << result.problem << '\n';
        return kUnusable;
    }
    // The scenario to report on: the first that differs or, when they agree, the first of all,
    // whose count of signals is printed.
    const std::size_t scenario = result.Agrees() ? 0 : result.FirstDiffering();
    const Comparison& comparison = result.comparisons[scenario];
    // The chart is drawn for agreeing tables as well, and before any verdict is printed, so a
    // failed write leaves out empty.
    if (chartPath) {
        if (std::string problem = WriteFigure(*chartPath, ComparisonChart(grader, result)); !problem.empty()) {
            err << Prefix(tool.info) << problem << '\n';
            return kUnusable;
        }
    }
    if (given.Has("--json")) {
        out << CompareJson(given.operands[0], grader, {result});
        return result.Agrees() ? kClean : kFindings;
    }
    if (result.Agrees()) {
        out << "agree" << (grader.runs.size() > 1 ? " under " + std::to_string(grader.runs.size()) + " scenarios" : "")
            << ": " << comparison.compared << " signals, " << ToleranceText(grader.grading) << '\n';
        return kClean;
    }
    // comparison.first is read only here, once Agrees() has said no and FirstDiffering() has
    // picked the scenario.
    out << "first difference" << grader.Under(scenario) << " " << DifferenceText(*comparison.first) << '\n'
        << DifferingText(comparison) << " (" << ToleranceText(grader.grading) << ")\n";
    return kFindings;
}

std::optional<Grading> TakeGrading(const Tool& tool, const Invocation& given, std::ostream& err) {
    const auto ticks = NumberOption(tool.info, given, "--tolerance", {0, 1000, "ticks"}, 0, err);
    if (!ticks) return std::nullopt;
    // 1.5 differs from its floor of 1 and is refused, so the cast below loses nothing. The default
    // 0 passes, so the option's text is there to be quoted.
    if (*ticks != std::floor(*ticks)) {
        err << Prefix(tool.info) << "--tolerance: " << *given.Value("--tolerance") << " is not a whole number of ticks\n";
        return std::nullopt;
    }
    Grading grading;
    grading.toleranceTicks = static_cast<std::uint32_t>(*ticks);
    return grading;
}

int CompareTool(const Tool& tool, const Invocation& given, std::ostream& out, std::ostream& err) {
    const std::string &referencePath = given.operands[0], &studentPath = given.operands[1];
    std::error_code ignored;
    // A path that cannot be examined counts as no folder, and so goes on to CompareOne as a single
    // table.
    const bool folder = fs::is_directory(studentPath, ignored);
    if (folder && given.Has("--chart")) {
        err << Prefix(tool.info) << "--chart draws one student's table, not a folder of them\n";
        return kUnusable;
    }
    if (!folder && given.Has("--report")) {
        err << Prefix(tool.info) << "--report reports on a folder of students, not one table\n";
        return kUnusable;
    }
    if (!folder && given.Has("--recursive")) {
        err << Prefix(tool.info) << "--recursive searches a folder of students, not one table\n";
        return kUnusable;
    }
    // The files the command reads, each with the words that describe it, are gathered to be held
    // against the outputs before anything is run or written.
    std::vector<ToolInput> inputs = {{referencePath, "the reference"}, {studentPath, "the student's table"}};
    for (const std::string& scenario : given.Values("--scenario")) inputs.push_back({scenario, "a scenario"});
    constexpr std::string_view kOutputs[] = {"--chart", "--report"};
    if (!OutputsReplaceNothing(tool.info, given, kOutputs, inputs, err)) return kUnusable;
    const auto context = TakeReport(tool, given, err);
    if (!context) return kUnusable;
    auto runs = TakeRunSettings(tool.info, given, err);
    // Failed run settings leave the grading empty too, so the one test below covers both, and
    // *runs may be read after it.
    const auto grading = runs ? TakeGrading(tool, given, err) : std::nullopt;
    if (!grading) return kUnusable;
    // The references start empty and are added in the order of the runs, so the two lists match by
    // index; CompareOne uses that index for the scenario's name.
    Grader grader{std::move(*runs), {}, *grading};
    // The reference runs once under each scenario, here, and the results serve all the students'
    // tables.
    for (const RunSettings& run : grader.runs) {
        std::string problem;
        auto reference = RunForSignals(referencePath, run, problem);
        if (!reference) {
            err << Prefix(tool.info) << problem << '\n';
            return kUnusable;
        }
        // A warning does not stop the comparison; it goes to err so that it cannot end up inside
        // the JSON on out.
        for (const std::string& warning : UntestedInputChanges(*reference, run.scenario))
            err << Prefix(tool.info) << "warning: " << warning << '\n';
        grader.references.push_back(std::move(*reference));
    }
    // The names are looked up in the first reference's run, so this has to follow the loop above
    // and come before any grading.
    if (const std::string* list = given.Value("--signals")) {
        std::string problem;
        auto signals = SignalsNamed(*list, grader.references.front(), problem);
        if (!signals) {
            err << Prefix(tool.info) << problem << '\n';
            return kUnusable;
        }
        grader.grading.signals = std::move(*signals);
    }
    // The report context matters only for a folder; a single table was refused --report above.
    if (folder) return CompareClass(tool, grader, *context, studentPath, given, out, err);
    return CompareOne(tool, grader, studentPath, given, out, err);
}

}  // namespace

// Exactly two operands are declared, which is what lets CompareTool index both without a check.
const Tool kCompareTool{{"compare", "REF STUDENT", 2, 2,
                         "runs both tables alike and compares what the card does; STUDENT may be a folder",
                         kCompareOptions},
                        CompareTool};

}  // namespace cli
