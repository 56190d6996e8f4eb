// dronvik run FILE [OPTION]...: a headless run on the simulated card in virtual time, one
// CSV line per executed row.
#include <ostream>

#include "cli/runlog.h"
#include "cli/simulation.h"
#include "cli/tablefiles.h"
#include "cli/tool.h"
#include "runner/csv.h"

namespace cli {

namespace {

constexpr OptionInfo kRunOptions[] = {
    {"--for", "SECONDS", "press the stop key after SECONDS of the run (10 if not given)"},
    {"--stop-at", "SECONDS", "the same, kept for older scripts"},
    {"--inputs", "HEX", "the input switches at the start, 00 to FF, bit k-1 = input k"},
    {"--adc", "VOLTS", "the A/D input at the start, 0 to 12"},
    {"--log", "FILE", "write the run log to FILE instead of standard output"},
    {"--csv", "STYLE", "plain (comma, decimal point) or sl (semicolon, decimal comma, BOM)"},
    {"--trace", "FILE", "write every card access to FILE (docs/cardtrace.md)"},
    {"--points", "FILE", "write a measurement table's A/D points to FILE"},
};

constexpr NumberRange kSeconds{0, 1e6, "s"};
constexpr NumberRange kVolts{0, 12, "V"};

struct RunOptions {
    RunSettings settings;
    runner::CsvStyle style;
};

std::optional<RunOptions> TakeOptions(const Tool& tool, const Invocation& given, std::ostream& err) {
    const ToolInfo& info = tool.info;
    const auto forSeconds = NumberOption(info, given, "--for", kSeconds, 10, err);
    if (!forSeconds) return std::nullopt;
    const auto keySeconds = NumberOption(info, given, "--stop-at", kSeconds, *forSeconds, err);
    const auto inputs = keySeconds ? InputsOption(info, given, "--inputs", 0, err) : std::nullopt;
    const auto adc = inputs ? NumberOption(info, given, "--adc", kVolts, 0, err) : std::nullopt;
    if (!adc) return std::nullopt;
    RunOptions options;
    options.settings.keyMs = static_cast<std::uint32_t>(*keySeconds * 1000);
    options.settings.inputs = *inputs;
    options.settings.adcVolts = *adc;
    if (const std::string* style = given.Value("--csv")) {
        const auto named = runner::CsvStyleNamed(*style);
        if (!named) {
            err << Prefix(info) << "--csv: not plain or sl: " << *style << '\n';
            return std::nullopt;
        }
        options.style = *named;
    }
    return options;
}

// Writes `bytes` to the file the option names, if given; false after saying why not.
bool WriteOption(const Tool& tool, const Invocation& given, std::string_view option, const std::string& bytes,
                 std::ostream& err) {
    const std::string* path = given.Value(option);
    std::string problem;
    if (!path || WriteWholeFile(*path, bytes, problem)) return true;
    err << Prefix(tool.info) << problem << '\n';
    return false;
}

std::string TraceCsv(const std::vector<cardsim::PortAccess>& trace) {
    std::string csv;
    for (const cardsim::PortAccess& access : trace) csv += cardsim::FormatTraceLine(access) + '\n';
    return csv;
}

int Run(const Tool& tool, const Invocation& given, std::ostream& out, std::ostream& err) {
    const auto options = TakeOptions(tool, given, err);
    if (!options) return kUnusable;
    std::string problem;
    const auto table = ReadTable(given.operands[0], problem);
    if (!table) {
        err << Prefix(tool.info) << problem << '\n';
        return kUnusable;
    }
    if (given.Has("--points") && table->kind != tables::tkMeasurement) {
        err << Prefix(tool.info) << "--points: only a measurement table (MERITVE) has points\n";
        return kUnusable;
    }
    const auto record = SimulateRun(*table, options->settings, problem);
    if (!record) {
        err << Prefix(tool.info) << problem << '\n';
        return kUnusable;
    }
    const std::string log = RunLogCsv(*table, record->rows, options->style);
    if (!given.Has("--log")) out << log;
    bool written = WriteOption(tool, given, "--log", log, err);
    written = WriteOption(tool, given, "--trace", TraceCsv(record->trace), err) && written;
    written = WriteOption(tool, given, "--points", runner::PointsCsv(record->points, options->style), err) && written;
    return written ? kClean : kUnusable;
}

}  // namespace

const Tool kRunTool{{"run", "FILE", 1, 1, "runs a table on the simulated card in virtual time and logs its rows",
                     kRunOptions},
                    Run};

}  // namespace cli
