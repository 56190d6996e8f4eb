// Key press to redrawn screen on the headless host: F8 with no table brings up the
// error box (drawn over the desktop) and Enter takes it away again (desktop redrawn).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/app.h"
#include "platform/dos.h"
#include "platform/headless/headless_host.h"

namespace {

void KeyPressToRedrawnScreen(benchmark::State& state) {
    const auto drive = std::filesystem::temp_directory_path() / "dronvik-bench-C";
    platform::dos::MountDriveC(drive);
    platform::HeadlessHost host;
    platform::SetHost(&host);
    host.PushKey(platform::kbEnter);  // the start-up box
    {
        app::CardProgrammerApp application;
        for (auto _ : state) {
            host.PushKey(platform::kbF8);
            host.PushKey(platform::kbEnter);
            textui::TEvent event;
            application.GetEvent(event);
            application.HandleEvent(event);
            benchmark::DoNotOptimize(host.Screen().At(0, 12));
        }
    }
    platform::SetHost(nullptr);
    std::filesystem::remove_all(drive);
}
BENCHMARK(KeyPressToRedrawnScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
