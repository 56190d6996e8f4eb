// Eight hours of a measurement run in virtual time, 250 points a second, each point
// through the run's tap into the numbered file beside the table as the workbench writes it:
// the wall time, and the memory after one hour and after eight (flat: no point is kept).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "card/card.h"
#include "cardsim/simulatedcard.h"
#include "runner/measurementpoints.h"
#include "support/headless_machine.h"

namespace {

// Resident memory in kB, as the system counts it now.
double ResidentKb() {
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * 4.0;
}

void EightHoursOfPoints(benchmark::State& state) {
    constexpr std::uint32_t kHourMs = 3'600'000, kPointMs = 4;
    for (auto _ : state) {
        testing_support::HeadlessMachine machine;
        cardsim::SimulatedCard card(cardsim::Tracing::Off);
        card.SetAnalogVolts(5.0);
        runner::PointsBesideTable file;
        std::string problem;
        if (!file.Begin((machine.driveC() / "ODZIV.DAT").string(), runner::kPlainCsv, problem)) {
            state.SkipWithError(problem.c_str());
            return;
        }
        runner::MeasurementPoints points(card, [&file](const runner::MeasuredPoint& point) { file.Add(point); });
        points.Start();
        for (std::uint32_t ms = 0; ms < 8 * kHourMs; ms += kPointMs) {
            machine.host().Advance(kPointMs);
            points.In(card::kPortAnalogIn);
            if (ms == kHourMs) state.counters["rss_kb_after_1h"] = ResidentKb();
        }
        state.counters["rss_kb_after_8h"] = ResidentKb();
        const auto saved = file.Finish(problem);
        state.counters["file_mb"] = saved ? static_cast<double>(std::filesystem::file_size(*saved)) / 1e6 : 0;
    }
}
BENCHMARK(EightHoursOfPoints)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
