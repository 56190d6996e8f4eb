// `dronvik run` of a 10,000-row general table (and a tenth and ten times that), one pass:
// wall time per executed row and the memory it takes.
// Virtual time makes a row cost only its computing, which must stay below 3.3 µs (300,000
// rows a second) so that a class's worth of compare runs takes seconds.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "cli/commands.h"
#include "tables/rowrecord.h"

namespace {

namespace fs = std::filesystem;

// Rows without conditions that each switch an output and a relay, then the end row,
// written row by row so that the benchmark itself holds no table.
void WriteLongTable(const fs::path& path, int rows) {
    std::ofstream out(path, std::ios::binary);
    out << tables::kGeneralTable.FileHeader;
    for (int r = 0; r <= rows; ++r) {
        tables::GeneralRow row;
        if (r == rows) row.SetText(tables::GeneralField::Komentar, "KONEC");
        else {
            row.SetText(tables::Nth(tables::GeneralField::I1, 1 + r % 12), "1");
            row.SetText(tables::Nth(tables::GeneralField::R1, 1 + r % 4), "1");
            row.SetText(tables::GeneralField::Komentar, "KORAK " + std::to_string(r + 1));
        }
        out.write(reinterpret_cast<const char*>(row.bytes.data()), static_cast<std::streamsize>(row.bytes.size()));
    }
}

// The seconds of table time at which the second pass starts, from a log file.
std::string SecondPassStart(const fs::path& log) {
    std::ifstream lines(log);
    std::string line;
    int firstRows = 0;
    while (std::getline(lines, line)) {
        const std::size_t comma = line.find(',');
        if (line.compare(comma + 1, 2, "1,") == 0 && ++firstRows == 2) return line.substr(0, comma);
    }
    return "3600";
}

// The process's peak resident memory so far; the tables run from short to long, so a peak
// that stays put shows memory flat in table size.
double PeakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss);
}

void RunOnePassOfALongTable(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const fs::path folder = fs::temp_directory_path() / ("dronvik-bench-run-" + std::to_string(getpid())) / "TABELA";
    fs::create_directories(folder);
    const std::string table = (folder / "DOLGA.DAT").string(), log = (folder.parent_path() / "run.csv").string();
    WriteLongTable(table, rows);
    std::ostringstream out, err;

    // A first run of two passes' time (8 ms of table time a row) finds where the first pass
    // ends; the key then falls just after it.
    cli::RunTool({"run", table, "--for", std::to_string(rows / 50 + 1), "--log", log}, out, err);
    const std::string keySeconds = SecondPassStart(log);

    for (auto _ : state) cli::RunTool({"run", table, "--for", keySeconds, "--log", log}, out, err);
    state.counters["rows_per_second"] = benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["per_row"] =
        benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_rss_kb"] = PeakResidentKilobytes();
    fs::remove_all(folder.parent_path());
}
BENCHMARK(RunOnePassOfALongTable)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
