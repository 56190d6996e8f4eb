// How fast a measuring phase takes points (two conversions with a 2 ms settle time each
// allow 250 per second), and how little CPU a traffic-light wait burns in real time.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <string>
#include <vector>

#include "card/card.h"
#include "cardsim/simulatedcard.h"
#include "display/graphics.h"
#include "graph/driverinstall.h"
#include "platform/file.h"
#include "runner/runner.h"
#include "support/headless_machine.h"
#include "tables/rowrecord.h"
#include "textui/stream.h"

namespace {

using tables::MeasurementField;
using tables::TrafficLightField;

constexpr const char* kTablePath = "C:\\TABELA.DAT";
constexpr platform::KeyCode kKeyQ = 0x1071;

// Counts the A/D conversions on their way to the simulated card.
class CountingCard final : public platform::PortBus {
public:
    std::uint8_t In(std::uint16_t port) override {
        if (port == card::kPortAnalogIn) ++analogReads;
        return card_.In(port);
    }
    void Out(std::uint16_t port, std::uint8_t value) override { card_.Out(port, value); }

    std::uint64_t analogReads = 0;

private:
    cardsim::SimulatedCard card_{cardsim::Tracing::Off};
};

platform::HeadlessHost* benchHost = nullptr;

// The key that stops the run arrives at the first tick, during the first row's phase; the
// phase still runs its full time, and the end row follows.
void TickThenKey() {
    card::TickHandler();
    if (card::RunTicks == 1) benchHost->PushKey(kKeyQ);
}

// A headless host on a temporary drive C: with the graphics driver, the counting card and
// a table of one timed row and the end row.
class BenchRun {
public:
    explicit BenchRun(platform::HeadlessHost::Clock clock) : machine_(clock) {
        benchHost = &host();
        graph::InstallDriverFiles("C:\\");
        host().SetPorts(&card_);
        display::InitDisplay();
        card::InitCardDriver();
        runner::InitRunners();
    }
    ~BenchRun() {
        host().SetTickHandler(nullptr);
        host().SetPorts(nullptr);
        benchHost = nullptr;
    }

    template <typename Row>
    textui::TDosStream& Table(const Row& timed, const Row& end) {
        std::string bytes(tables::KindInfo(kind(timed)).FileHeader);
        for (const Row* row : {&timed, &end}) bytes.append(row->bytes.begin(), row->bytes.end());
        Write(kTablePath, bytes);
        stream_.Init(kTablePath, textui::stOpen);
        return stream_;
    }

    // Starts the run's clocks as the shell does.
    void Arm() {
        card::RunTicks = 0;
        host().SetTickHandler(TickThenKey);
    }

    platform::HeadlessHost& host() { return machine_.host(); }
    CountingCard& card() { return card_; }

private:
    static tables::TableKind kind(const tables::MeasurementRow&) { return tables::tkMeasurement; }
    static tables::TableKind kind(const tables::TrafficLightRow&) { return tables::tkTrafficLight; }
    static void Write(const char* path, const std::string& bytes) {
        platform::DosFile file;
        if (file.Open(path, platform::DosFile::Mode::Create)) file.Write(bytes.data(), bytes.size());
    }

    testing_support::HeadlessMachine machine_;
    CountingCard card_;
    textui::TDosStream stream_;
};

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Ten seconds of measuring in virtual time: points per virtual second (at most 250) and
// the wall time each point costs, meter and graph drawing included.
void MeasuringPhase(benchmark::State& state) {
    BenchRun run(platform::HeadlessHost::Clock::Virtual);
    tables::MeasurementRow measuring;
    measuring.SetValue(MeasurementField::Cas, 10.0);
    tables::MeasurementRow end;
    end.SetText(MeasurementField::Komentar, "KONEC");
    textui::TDosStream& stream = run.Table(measuring, end);
    std::uint64_t points = 0;
    double virtualSeconds = 0;
    for (auto _ : state) {
        run.card().analogReads = 0;
        run.Arm();
        const std::uint32_t startMs = run.host().NowMs();
        runner::RunMeasurementTable(stream);
        points += run.card().analogReads / 2;  // the meter and the graph each convert once
        virtualSeconds += (run.host().NowMs() - startMs) / 1000.0;
    }
    state.counters["points_per_virtual_s"] = static_cast<double>(points) / virtualSeconds;
    state.counters["wall_per_point"] =
        benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MeasuringPhase)->Unit(benchmark::kMillisecond);

// A traffic-light row that holds its lamps for 10 s of real time: the share of one core
// the wait uses.
void TrafficLightWaitCpu(benchmark::State& state) {
    BenchRun run(platform::HeadlessHost::Clock::Real);
    tables::TrafficLightRow waiting;
    waiting.SetText(TrafficLightField::RD1, "1");
    waiting.SetValue(TrafficLightField::Cas, 10.0);
    tables::TrafficLightRow end;
    end.SetText(TrafficLightField::Komentar, "KONEC");
    textui::TDosStream& stream = run.Table(waiting, end);
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        run.Arm();
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = CpuSeconds();
        runner::RunTrafficLightTable(stream);
        cpu += CpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    }
    state.counters["wall_s"] = wall;
    state.counters["cpu_s"] = cpu;
    state.counters["cpu_share"] = cpu / wall;
}
BENCHMARK(TrafficLightWaitCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
