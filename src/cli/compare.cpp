// dronvik compare REF STUDENT [OPTION]...: runs two tables under one scenario and compares
// what the card does; STUDENT may be a folder of tables, one result line each.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <system_error>

#include "cli/chart.h"
#include "cli/signals.h"
#include "cli/simulation.h"
#include "cli/tablefiles.h"
#include "cli/tool.h"
#include "tables/tabletext.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

constexpr OptionInfo kCompareOptions[] = {
    {"--scenario", "SCEN", "run both under this scenario (docs/tools.md)"},
    {"--for", "SECONDS", "press the stop key after SECONDS of each run (10 if not given)"},
    {"--chart", "OUT", "draw both runs' timing charts into OUT (.png or .svg), the first difference marked"},
};

// One tick of the card's clock, 1/18.2 s: two runs that change a signal this close agree.
constexpr std::uint32_t kTickMs = 55;

// `reference` points into the reference run's signal list and does not own it, so that list must
// outlive the Difference.
struct Difference {
    std::uint32_t ms = 0;
    const Signal* reference = nullptr;
    int referenceValue = 0, studentValue = 0;
};

// Where two histories of one signal part, if they do.
std::optional<std::uint32_t> Parting(const Signal& a, const Signal& b) {
    const std::size_t common = std::min(a.changes.size(), b.changes.size());
    for (std::size_t k = 1; k < common; ++k) {
        const auto& [ta, va] = a.changes[k];
        const auto& [tb, vb] = b.changes[k];
        // A pair agrees when the values match and the times lie at most 55 ms apart: changes at
        // 1000 and 1055 agree, while 1000 and 1056 part at 1000. The smaller time is subtracted
        // from the larger because the unsigned difference would wrap otherwise.
        if (va != vb || (ta > tb ? ta - tb : tb - ta) > kTickMs) return std::min(ta, tb);
    }
    if (a.changes.size() == b.changes.size()) return std::nullopt;
    // No pair above parted, so the histories part at the first extra change of the longer one;
    // with 3 and 5 entries that is the longer one's entry at index 3.
    return (a.changes.size() > common ? a : b).changes[common].first;
}

struct Comparison {
    std::optional<Difference> first;
    std::vector<std::string> differing;
    std::size_t compared = 0;
};

// Pairs the signals by index, so both lists need the same order and `student` at least as many
// entries; CompareStudent refuses tables of different kinds before it calls this. Signals the
// reference does not flag as written are left out of the count too.
Comparison Compare(const std::vector<Signal>& reference, const std::vector<Signal>& student) {
    Comparison comparison;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        if (!reference[i].written) continue;
        ++comparison.compared;
        const auto parting = Parting(reference[i], student[i]);
        if (!parting) continue;
        comparison.differing.push_back(reference[i].name);
        // Strictly earlier wins, so of signals that part at the same moment the one first in the
        // list is reported.
        if (!comparison.first || *parting < comparison.first->ms)
            comparison.first = Difference{*parting, &reference[i], reference[i].ValueAt(*parting), student[i].ValueAt(*parting)};
    }
    return comparison;
}

std::string Seconds(std::uint32_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", ms / 1000.0);
    return text;
}

std::string FirstDifference(const Difference& d) {
    return Seconds(d.ms) + ", " + d.reference->name + ": reference " + d.reference->Shown(d.referenceValue) +
           ", student " + d.reference->Shown(d.studentValue);
}

std::string Summary(const Comparison& c) {
    std::string names;
    for (const std::string& name : c.differing) names += ' ' + name;
    return std::to_string(c.differing.size()) + " of " + std::to_string(c.compared) + " signals differ:" + names;
}

// A table run as the comparison needs it, or why it cannot be.
struct RunSignals {
    std::vector<Signal> signals;
    tables::TableKind kind = tables::tkNone;
    ChartedRun chart;
};
// Identifies the table, runs it with tracing switched on in a copy of the settings, and gathers
// the executed rows through the callback for the chart. On an empty result the callers print
// `problem` as the reason.
std::optional<RunSignals> RunForSignals(const std::string& path, const RunSettings& settings, std::string& problem) {
    const auto table = IdentifyTable(path, problem);
    if (!table) return std::nullopt;
    RunSettings traced = settings;
    traced.trace = true;  // the signals come from the card's accesses
    std::vector<ChartedRow> rows;
    const auto record =
        SimulateRun(*table, traced, [&](const LoggedRow& row) { rows.push_back({row.ms, row.comment}); }, problem);
    if (!record) return std::nullopt;
    ChartedRun chart = ChartOf(*table, *record, std::move(rows));
    // Members of a braced list are initialised left to right, so the signals are copied before the
    // chart is moved from; in the other order they would be copied from a chart already moved
    // away.
    return RunSignals{chart.signals, table->kind, std::move(chart)};
}

// The student's run against the reference's; nothing with `problem` set when it cannot be had.
std::optional<Comparison> CompareStudent(const RunSignals& reference, const std::string& path,
                                         const RunSettings& settings, std::string& problem,
                                         const std::string* chartPath = nullptr) {
    const auto student = RunForSignals(path, settings, problem);
    if (!student) return std::nullopt;
    if (student->kind != reference.kind) {
        problem = path + ": a " + std::string(tables::KindName(student->kind)) + " table, the reference is a " +
                  std::string(tables::KindName(reference.kind)) + " table";
        return std::nullopt;
    }
    Comparison comparison = Compare(reference.signals, student->signals);
    if (chartPath) {
        // The chart is drawn for agreeing runs too, just without a mark.
        std::optional<ChartMark> mark;
        if (comparison.first)
            mark = ChartMark{comparison.first->ms, "first difference: " + FirstDifference(*comparison.first)};
        ChartedRun referenceChart = reference.chart, studentChart = student->chart;
        referenceChart.title = "reference: " + referenceChart.title;
        studentChart.title = "student: " + studentChart.title;
        problem = WriteFigure(*chartPath, TimingChart({referenceChart, studentChart}, mark));
        // A chart that cannot be written gives up the comparison as well, so the caller reports
        // the problem instead of the result.
        if (!problem.empty()) return std::nullopt;
    }
    return comparison;
}

// The tables of a class in a folder, by name.
std::vector<fs::path> TablesIn(const fs::path& folder) {
    std::vector<fs::path> tables;
    std::error_code error;
    // The error_code overloads report an unreadable folder through `error` instead of throwing;
    // the walk then stops and what was found so far is returned.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string extension = it->path().extension().string();
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension == ".dat" && !it->is_directory()) tables.push_back(it->path());
    }
    // Directory iteration has no specified order; sorting keeps the result lines in the same order
    // from run to run.
    std::sort(tables.begin(), tables.end());
    return tables;
}

// One student's failure does not end the class: a table that cannot be run gets its own line and
// counts as a finding, like one that differs. A folder without tables prints nothing and returns
// kClean.
int CompareClass(const RunSignals& reference, const fs::path& folder, const RunSettings& settings, std::ostream& out) {
    int code = kClean;
    for (const fs::path& path : TablesIn(folder)) {
        std::string problem;
        const auto comparison = CompareStudent(reference, path.string(), settings, problem);
        out << path.filename().string() << ": ";
        if (!comparison) out << "cannot be run: " << problem << '\n';
        else if (!comparison->first) out << "agrees\n";
        else out << "differs at " << FirstDifference(*comparison->first) << " (" << Summary(*comparison) << ")\n";
        if (!comparison || comparison->first) code = kFindings;
    }
    return code;
}

// The reference is run once, and its signals then serve the single student or each table of the
// folder. A reference that cannot be run ends the tool before any student's table is tried.
int CompareTool(const Tool& tool, const Invocation& given, std::ostream& out, std::ostream& err) {
    const auto settings = TakeRunSettings(tool.info, given, err);
    if (!settings) return kUnusable;
    const std::string &referencePath = given.operands[0], &studentPath = given.operands[1];
    std::string problem;
    const auto reference = RunForSignals(referencePath, *settings, problem);
    if (!reference) {
        err << Prefix(tool.info) << problem << '\n';
        return kUnusable;
    }
    std::error_code ignored;
    // With the error_code overload a path that does not exist is simply no directory, so it goes
    // on to CompareStudent and is handled there as a single table.
    if (fs::is_directory(studentPath, ignored)) {
        if (given.Has("--chart")) {
            err << Prefix(tool.info) << "--chart draws one student's table, not a folder of them\n";
            return kUnusable;
        }
        return CompareClass(*reference, studentPath, *settings, out);
    }
    const auto comparison = CompareStudent(*reference, studentPath, *settings, problem, given.Value("--chart"));
    if (!comparison) {
        err << Prefix(tool.info) << problem << '\n';
        return kUnusable;
    }
    if (!comparison->first) {
        out << "agree: " << comparison->compared << " signals within one tick\n";
        return kClean;
    }
    out << "first difference: " << FirstDifference(*comparison->first) << '\n' << Summary(*comparison) << '\n';
    return kFindings;
}

}  // namespace

const Tool kCompareTool{{"compare", "REF STUDENT", 2, 2,
                         "runs both tables alike and compares what the card does; STUDENT may be a folder",
                         kCompareOptions},
                        CompareTool};

}  // namespace cli
