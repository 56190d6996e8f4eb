// dronvik run FILE [OPTION]...: a headless run on the simulated card in virtual time, one
// CSV line per executed row.
#include <ostream>

#include "cli/chart.h"
#include "cli/outputs.h"
#include "cli/runlog.h"
#include "cli/simulation.h"
#include "cli/tablefiles.h"
#include "cli/tool.h"
#include "runner/csv.h"

namespace cli {

namespace {

// An option that names an output file must also be listed in kOutputs in Run, or its path is not
// checked for replacing a table or an input.
constexpr OptionInfo kRunOptions[] = {
    {"--for", "SECONDS", "press the stop key after SECONDS of the run (10 if not given)"},
    {"--stop-at", "SECONDS", "the same, kept for older scripts"},
    {"--inputs", "HEX", "the input switches at the start, 00 to FF, bit k-1 = input k"},
    {"--scenario", "SCEN", "change the card's inputs at set times, or stop (docs/tools.md)"},
    {"--adc", "VOLTS", "the A/D input at the start, 0 to 12"},
    {"--log", "FILE", "write the run log to FILE instead of standard output (- for standard output)"},
    {"--csv", "STYLE", "plain (comma, decimal point) or sl (semicolon, decimal comma, BOM)"},
    {"--trace", "FILE", "write every card access to FILE (docs/cardtrace.md)"},
    {"--points", "FILE", "write a measurement table's A/D points to FILE"},
    {"--chart", "OUT", "draw the run's timing chart into OUT, a .png or .svg file"},
};

// Gives the plain style when the option is missing, and nothing for an unknown name, after saying
// so on `err`. The caller therefore adds no message of its own.
std::optional<runner::CsvStyle> TakeStyle(const Tool& tool, const Invocation& given, std::ostream& err) {
    const std::string* name = given.Value("--csv");
    if (!name) return runner::kPlainCsv;
    const auto style = runner::CsvStyleNamed(*name);
    if (!style) err << Prefix(tool.info) << "--csv: not plain or sl: " << *name << '\n';
    return style;
}

// Writes `bytes` to the file the option names, if given; false after saying why not.
bool WriteOption(const Tool& tool, const Invocation& given, std::string_view option, const std::string& bytes,
                 std::ostream& err) {
    const std::string* path = given.Value(option);
    std::string problem;
    // An option that was not given counts as success.
    if (!path || WriteWholeFile(*path, bytes, problem)) return true;
    err << Prefix(tool.info) << problem << '\n';
    return false;
}

// The log goes out as the rows come, to standard output or the --log file, so that a long
// run holds none of it.
class LogOutput {
public:
    // A null path means standard output. The path is kept as a pointer into the invocation, which
    // must outlive this object.
    LogOutput(std::ostream& out, const std::string* path) : out_(out), path_(path) {}

    bool Open(std::string& problem) { return !path_ || file_.Open(*path_, problem); }
    void Write(std::string_view text) {
        // The first failed write leaves its text in problem_; later rows are then dropped, and
        // Finish returns that text without committing the file.
        if (!path_) out_ << text;
        else if (problem_.empty()) file_.Write(text, problem_);
    }
    // Empty when all was written.
    std::string Finish() {
        if (path_ && problem_.empty()) file_.Commit(problem_);
        return problem_;
    }

private:
    std::ostream& out_;
    const std::string* path_;
    AtomicFile file_;
    std::string problem_;
};

// The run log's file; none for standard output, which `--log -` names too.
const std::string* LogPath(const Invocation& given) {
    const std::string* path = given.Value("--log");
    return path && *path == "-" ? nullptr : path;
}

int Run(const Tool& tool, const Invocation& given, std::ostream& out, std::ostream& err) {
    // Counted through Values, since Value would silently take the last of several.
    if (given.Values("--scenario").size() > 1) {
        err << Prefix(tool.info) << "--scenario: a run plays one scenario (compare takes several)\n";
        return kUnusable;
    }
    const auto runs = TakeRunSettings(tool.info, given, err);
    // Without run settings the style stays empty too, so the one test below covers both failures,
    // each already reported.
    const auto style = runs ? TakeStyle(tool, given, err) : std::nullopt;
    if (!style) return kUnusable;
    const RunSettings& settings = runs->front();
    // operands[0] exists because kRunTool declares exactly one operand, which ParseInvocation
    // enforces.
    std::vector<ToolInput> inputs = {{given.operands[0], "the table run"}};
    if (const std::string* scenario = given.Value("--scenario")) inputs.push_back({*scenario, "the scenario"});
    constexpr std::string_view kOutputs[] = {"--log", "--trace", "--points", "--chart"};
    // This has to come before the log or the points file is opened.
    if (!OutputsReplaceNothing(tool.info, given, kOutputs, inputs, err)) return kUnusable;
    std::string problem;
    const auto table = IdentifyTable(given.operands[0], problem);
    LogOutput output(out, LogPath(given));
    // The log is opened only once the table has been identified; either failure leaves its reason
    // in `problem`.
    if (!table || !output.Open(problem)) {
        err << Prefix(tool.info) << problem << '\n';
        return kUnusable;
    }
    if (given.Has("--points") && table->kind != tables::tkMeasurement) {
        err << Prefix(tool.info) << "--points: only a measurement table (MERITVE) has points\n";
        return kUnusable;
    }
    RunSettings traced = settings;
    // The chart is drawn from the run's record, so it needs the trace even when no trace file was
    // asked for.
    traced.trace = given.Has("--trace") || given.Has("--chart");
    // The points go out as they come, as the log does.
    const std::string* pointsPath = given.Value("--points");
    AtomicFile pointsFile;
    std::string pointsProblem;
    if (pointsPath) {
        if (!pointsFile.Open(*pointsPath, problem)) {
            err << Prefix(tool.info) << problem << '\n';
            return kUnusable;
        }
        pointsFile.Write(runner::PointsCsvHeader(*style), pointsProblem);
        // The callback holds references to pointsFile, pointsProblem and style, which therefore
        // live in this function until the run is over. After a failed write the remaining points
        // are skipped.
        traced.points = [&](const runner::MeasuredPoint& point) {
            if (pointsProblem.empty()) pointsFile.Write(runner::PointCsvLine(point, *style), pointsProblem);
        };
    }
    const RunLogCsv log(table->kind, *style);
    output.Write(log.Header());
    std::vector<ChartedRow> chartRows;
    const RowSink sink = [&](const LoggedRow& row) {
        output.Write(log.Line(row));
        // Rows are kept in memory only for a traced run; otherwise each is written and forgotten.
        if (traced.trace) chartRows.push_back({row.ms, row.row, row.comment});
    };
    const auto record = SimulateRun(*table, traced, sink, problem);
    // A failed run returns before Finish and Commit, so neither the log file nor the points file
    // is committed. Rows already sent to standard output stay there.
    if (!record) {
        err << Prefix(tool.info) << problem << '\n';
        return kUnusable;
    }
    // From here a failure no longer ends the function: the other outputs are still attempted, and
    // `written` remembers that one failed.
    bool written = true;
    if (std::string failure = output.Finish(); !failure.empty()) {
        err << Prefix(tool.info) << failure << '\n';
        written = false;
    }
    // The call stands left of && so that the trace is written even when the log has failed.
    written = WriteOption(tool, given, "--trace", cardsim::TraceCsv(record->trace), err) && written;
    // Commit is reached only if no point failed to write, and puts its own failure into the same
    // text.
    if (pointsPath && (!pointsProblem.empty() || !pointsFile.Commit(pointsProblem))) {
        err << Prefix(tool.info) << pointsProblem << '\n';
        written = false;
    }
    if (const std::string* chart = given.Value("--chart")) {
        // The chart is the last user of the rows, so they are moved.
        const Figure figure = TimingChart({ChartOf(*table, *record, std::move(chartRows))}, std::nullopt);
        if (std::string failure = WriteFigure(*chart, figure); !failure.empty()) {
            err << Prefix(tool.info) << failure << '\n';
            written = false;
        }
    }
    return written ? kClean : kUnusable;
}

}  // namespace

const Tool kRunTool{{"run", "FILE", 1, 1, "runs a table on the simulated card in virtual time and logs its rows",
                     kRunOptions},
                    Run};

}  // namespace cli
