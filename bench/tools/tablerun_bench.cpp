// `dronvik run` of a 10,000-row general table, one pass: wall time per executed row.
// Virtual time makes a row cost only its computing, which must stay below 10 µs (100,000
// rows a second) so that a class's worth of compare runs takes seconds.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/commands.h"
#include "tables/rowrecord.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 10'000;

// Rows without conditions that each switch an output and a relay, then the end row.
std::string LongTable() {
    std::string bytes(tables::kGeneralTable.FileHeader);
    for (int r = 0; r <= kRows; ++r) {
        tables::GeneralRow row;
        if (r == kRows) row.SetText(tables::GeneralField::Komentar, "KONEC");
        else {
            row.SetText(tables::Nth(tables::GeneralField::I1, 1 + r % 12), "1");
            row.SetText(tables::Nth(tables::GeneralField::R1, 1 + r % 4), "1");
            row.SetText(tables::GeneralField::Komentar, "KORAK " + std::to_string(r + 1));
        }
        bytes.append(row.bytes.begin(), row.bytes.end());
    }
    return bytes;
}

std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The seconds of table time at which the second pass starts, from a log.
std::string SecondPassStart(const std::string& log) {
    std::istringstream lines(log);
    std::string line;
    int firstRows = 0;
    while (std::getline(lines, line)) {
        const std::size_t comma = line.find(',');
        if (line.compare(comma + 1, 2, "1,") == 0 && ++firstRows == 2) return line.substr(0, comma);
    }
    return "3600";
}

void RunOnePassOfALongTable(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("dronvik-bench-run-" + std::to_string(getpid())) / "TABELA";
    fs::create_directories(folder);
    const std::string table = (folder / "DOLGA.DAT").string(), log = (folder.parent_path() / "run.csv").string();
    std::ofstream(table, std::ios::binary) << LongTable();
    std::ostringstream out, err;

    // A long first run finds where the first pass ends; the key then falls just after it.
    cli::RunTool({"run", table, "--for", "3600", "--log", log}, out, err);
    const std::string keySeconds = SecondPassStart(Read(log));

    for (auto _ : state) cli::RunTool({"run", table, "--for", keySeconds, "--log", log}, out, err);
    state.counters["rows"] = kRows;
    state.counters["rows_per_second"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["per_row"] =
        benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    fs::remove_all(folder.parent_path());
}
BENCHMARK(RunOnePassOfALongTable)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
