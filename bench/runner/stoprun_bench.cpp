// `dronvik run --for 1` of a table whose timed row runs on for S seconds after the stop
// key: the wall time of the run. The pending key must not make the wait step by the
// millisecond, and in virtual time a wait with nothing else to do passes in one step, so
// that even a crafted row of 5e7 s returns at once.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "cli/commands.h"
#include "tables/rowrecord.h"

namespace {

namespace fs = std::filesystem;
using tables::GeneralField;
using tables::TrafficLightField;

template <typename Row>
std::string TableOf(tables::TableKind kind, const Row& timed, const Row& end) {
    std::string bytes(tables::KindInfo(kind).FileHeader);
    for (const Row* row : {&timed, &end}) bytes.append(row->bytes.begin(), row->bytes.end());
    return bytes;
}

// A general row with an output and a relay on, and a traffic-light row with a green lamp.
std::string GeneralTable(double seconds) {
    tables::GeneralRow timed, end;
    timed.SetValue(GeneralField::Cas, seconds);
    timed.SetText(GeneralField::I1, "1");
    timed.SetText(GeneralField::R1, "1");
    end.SetText(GeneralField::Komentar, "KONEC");
    return TableOf(tables::tkGeneral, timed, end);
}

std::string TrafficLightTable(double seconds) {
    tables::TrafficLightRow timed, end;
    timed.SetValue(TrafficLightField::Cas, seconds);
    timed.SetText(TrafficLightField::ZE1, "1");
    end.SetText(TrafficLightField::Komentar, "KONEC");
    return TableOf(tables::tkTrafficLight, timed, end);
}

void RunWithAPendingStop(benchmark::State& state, std::string (*table)(double), const char* folderName) {
    const double seconds = static_cast<double>(state.range(0));
    const fs::path folder = fs::temp_directory_path() / ("dronvik-bench-stop-" + std::to_string(getpid())) / folderName;
    fs::create_directories(folder);
    const std::string path = (folder / "DOLGA.DAT").string();
    std::ofstream(path, std::ios::binary) << table(seconds);
    std::ostringstream out, err;
    for (auto _ : state) {
        out.str({});
        if (cli::RunTool({"run", path, "--for", "1"}, out, err) != 0) state.SkipWithError(err.str().c_str());
    }
    state.counters["virtual_s_per_wall_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
    fs::remove_all(folder.parent_path());
}

void GeneralRowAfterTheStop(benchmark::State& state) { RunWithAPendingStop(state, GeneralTable, "TABELA"); }
void TrafficLightRowAfterTheStop(benchmark::State& state) { RunWithAPendingStop(state, TrafficLightTable, "SEMAFOR"); }

// Ten seconds, an hour, and a crafted 5e7 s (910 million ticks).
BENCHMARK(GeneralRowAfterTheStop)->Arg(10)->Arg(3600)->Arg(50'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(TrafficLightRowAfterTheStop)->Arg(10)->Arg(3600)->Arg(50'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
