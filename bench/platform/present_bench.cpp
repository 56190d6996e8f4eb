// The time to present one frame of each screen, and to draw the text screen into pixels.
// The window needs a display: run under `xvfb-run -a` where there is none.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/sdl/sdl_host.h"

namespace {

using platform::SdlHost;

// One window for all benchmarks: opening it is not what is measured.
SdlHost* TheWindow() {
    // The initialiser runs once, at the first call, and its result is kept even when it is null. A
    // failed opening is therefore reported once and not tried again, and both window benchmarks
    // skip.
    static std::unique_ptr<SdlHost> host = [] {
        std::string error;
        auto made = SdlHost::Create(&error);
        if (!made) std::fprintf(stderr, "no window: %s\n", error.c_str());
        return made;
    }();
    return host.get();
}

// Changes the letter and the attribute of each cell from one frame to the next, so no frame
// repeats the one before. Column 3, row 2 gets 'F' with attribute 3 in frame 0, then 'G' with
// attribute 4.
void FillText(platform::TextScreen& screen, int frame) {
    for (int row = 0; row < platform::TextScreen::kRows; ++row)
        for (int column = 0; column < platform::TextScreen::kColumns; ++column)
            screen.At(column, row) = {static_cast<std::uint8_t>('A' + (column + row + frame) % 26),
                                      static_cast<std::uint8_t>((column + frame) & 0x7F)};
}

void PresentText(benchmark::State& state) {
    SdlHost* host = TheWindow();
    if (!host) return state.SkipWithError("no display");
    // The window is shared, so the other benchmark may have left it in graphics mode.
    host->SetMode(platform::VideoMode::Text);
    int frame = 0;
    for (auto _ : state) {
        FillText(host->Screen(), frame++);
        host->PresentNow();
    }
}
BENCHMARK(PresentText)->Unit(benchmark::kMillisecond);

void PresentGraphics(benchmark::State& state) {
    SdlHost* host = TheWindow();
    if (!host) return state.SkipWithError("no display");
    host->SetMode(platform::VideoMode::Graphics);
    platform::FrameBuffer& frame = host->Frame();
    int step = 0;
    for (auto _ : state) {
        // Blocks of 8 by 8 pixels in colours 0 to 15, moved on by one colour a frame: x 16, y 8 at
        // step 3 gives 2 + 1 + 3 = 6. The filling is part of the measured time.
        for (int y = 0; y < frame.Height(); ++y)
            for (int x = 0; x < frame.Width(); ++x) frame.Set(x, y, static_cast<std::uint8_t>((x / 8 + y / 8 + step) & 15));
        ++step;
        host->PresentNow();
    }
}
BENCHMARK(PresentGraphics)->Unit(benchmark::kMillisecond);

// The text renderer alone, without the window.
void RenderText(benchmark::State& state) {
    auto font = platform::ConsoleFont::Load(platform::ConsoleFont::DefaultFile(16), nullptr);
    if (!font) return state.SkipWithError("no font");
    platform::TextScreen screen;
    platform::RgbImage image;
    int frame = 0;
    for (auto _ : state) {
        FillText(screen, frame++);
        // The frame number has already advanced here, so the flag is false on the first pass and
        // then alternates.
        platform::RenderTextScreen(screen, *font, frame % 2 == 0, image);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(RenderText)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Only a hint: the run goes on, since RenderText needs no window.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        std::fprintf(stderr, "no display: the window benchmarks skip (run under xvfb-run -a)\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
