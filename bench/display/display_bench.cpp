// Cost of building each process screen and of the widget updates the card driver makes
// after every access.
#include <benchmark/benchmark.h>

#include "display/graphics.h"
#include "display/screens.h"
#include "display/widgets.h"
#include "graph/driverinstall.h"
#include "graph/graph.h"
#include "support/headless_machine.h"

namespace {

// A headless host on a temporary drive C: with the graphics driver in its root.
class BenchHost {
public:
    BenchHost() {
        graph::InstallDriverFiles("C:\\");
        display::InitDisplay();
    }
    ~BenchHost() { graph::CloseGraph(); }

private:
    testing_support::HeadlessMachine machine_;
};

void BuildScreen(benchmark::State& state, void (*show)()) {
    BenchHost host;
    for (auto _ : state) {
        show();
        graph::CloseGraph();
    }
}
BENCHMARK_CAPTURE(BuildScreen, General, display::ShowGeneralScreen);
BENCHMARK_CAPTURE(BuildScreen, TrafficLight, display::ShowTrafficLightScreen);
BENCHMARK_CAPTURE(BuildScreen, Measurement, display::ShowMeasurementScreen);

void ShowInputs(benchmark::State& state) {
    BenchHost host;
    display::ShowGeneralScreen();
    std::uint8_t bits = 0;
    for (auto _ : state) display::ShowInputs(display::CardWindow::Inputs, bits++);
}
BENCHMARK(ShowInputs);

void ShowMeter(benchmark::State& state) {
    BenchHost host;
    display::ShowGeneralScreen();
    int step = 0;
    for (auto _ : state)
        display::ShowMeter(display::CardWindow::Voltmeter, (step++ % 256) * 12.0 / 255);
}
BENCHMARK(ShowMeter);

// Points 0.1 s apart, so every 300th call wipes the graph at its right edge.
void PlotTimeGraph(benchmark::State& state) {
    BenchHost host;
    display::ShowGeneralScreen();
    int tick = 0;
    for (auto _ : state) {
        display::PlotTimeGraph(display::CardWindow::DacGraph, (tick % 301) / 10.0,
                               (tick % 120) / 10.0);
        ++tick;
    }
}
BENCHMARK(PlotTimeGraph);

}  // namespace

BENCHMARK_MAIN();
