// Cost per call of the drawing calls the process screens repeat most.
#include <benchmark/benchmark.h>

#include <string>

#include "graph/driverinstall.h"
#include "graph/graph.h"
#include "support/headless_machine.h"

namespace {

// A headless host in VGA graphics mode on a temporary drive C:.
class GraphicsSession {
public:
    // The driver files go onto drive C:, so the machine has to exist first: machine_ is a member,
    // built before this body runs and destroyed after the destructor has closed the graphics.
    GraphicsSession() {
        graph::InstallDriverFiles("C:\\");
        int driver = graph::Detect, mode = 0;
        graph::InitGraph(driver, mode, "");
    }
    ~GraphicsSession() { graph::CloseGraph(); }

private:
    testing_support::HeadlessMachine machine_;
};

void BM_BarFullScreen(benchmark::State& state) {
    GraphicsSession session;
    // The registered Arg picks the fill pattern, so the same full-screen bar is timed once solid
    // and once interleaved. The style is set before the loop and is not timed.
    graph::SetFillStyle(static_cast<int>(state.range(0)), graph::DarkGray);
    for (auto _ : state) graph::Bar(0, 0, graph::GetMaxX(), graph::GetMaxY());
}
BENCHMARK(BM_BarFullScreen)->Arg(graph::SolidFill)->Arg(graph::InterleaveFill);

void BM_BarLamp(benchmark::State& state) {
    GraphicsSession session;
    graph::SetViewPort(100, 100, 300, 300, true);
    for (auto _ : state) graph::Bar(10, 10, 30, 20);
}
BENCHMARK(BM_BarLamp);

void BM_Line(benchmark::State& state) {
    GraphicsSession session;
    // The Arg is the line width here; only the width differs between the two runs.
    graph::SetLineStyle(graph::SolidLn, 0, static_cast<int>(state.range(0)));
    for (auto _ : state) graph::Line(0, 0, 639, 479);
}
BENCHMARK(BM_Line)->Arg(graph::NormWidth)->Arg(graph::ThickWidth);

void BM_LineClippedFarOutside(benchmark::State& state) {
    GraphicsSession session;
    graph::SetViewPort(100, 100, 300, 300, true);
    // Only a sliver of this line can be visible: y rises by 10 over 64000 columns, so across the
    // viewport's 0 to 200 it stays at about 55, while the end points lie far outside on both
    // sides.
    for (auto _ : state) graph::Line(-32000, 50, 32000, 60);
}
BENCHMARK(BM_LineClippedFarOutside);

void BM_OutTextXY(benchmark::State& state) {
    GraphicsSession session;
    graph::SetTextJustify(graph::LeftText, graph::BottomText);
    const std::string comment = "ZA IZHOD PRITISNI TIPKO < Q > !";
    for (auto _ : state) graph::OutTextXY(10, 470, comment);
}
BENCHMARK(BM_OutTextXY);

void BM_Circle(benchmark::State& state) {
    GraphicsSession session;
    // An arc from 0 to 360 degrees is the full circle.
    for (auto _ : state) graph::Arc(320, 240, 0, 360, 20);
}
BENCHMARK(BM_Circle);

}  // namespace

BENCHMARK_MAIN();
