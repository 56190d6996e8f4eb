// The workbench in a real window, driven by key events fed to the SDL host as a keyboard
// would give them. In each situation it prints, for ten seconds of it, the CPU the program
// used in per cent of one core (and a measurement run's points per second), and the share
// of the window's pixels that are no palette colour, read back from the display. Two more
// measure the time from a key press to the frame that shows its answer, and from the start
// to the first frames. Run them all with bench/platform/window_cpu.sh BUILD_DIR (starts Xvfb).
#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "app/app.h"
#include "app/cardsetup.h"
#include "app/firststart.h"
#include "card/card.h"
#include "cardpanel/cardpanel.h"
#include "platform/dos.h"
#include "platform/png.h"
#include "platform/sdl/sdl_host.h"
#include "support/sdl_keyboard.h"
#include "tables/tabletext.h"

// Last: Xlib's macros would clash with the names above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::Join;
using testing_support::Key;
using testing_support::Push;
using testing_support::Typed;


enum class Measure : std::uint8_t { Cpu, KeyToFrame, Startup };

struct Situation {
    std::string_view name;
    std::vector<Key> keys;
    Measure measure = Measure::Cpu;
};



const Key kEnter{SDLK_RETURN}, kF1{SDLK_F1}, kF2{SDLK_F2}, kF8{SDLK_F8}, kAltF3{SDLK_F3, KMOD_LALT},
    kAltM{SDLK_m, KMOD_LALT}, kHidePanel{SDLK_F12, KMOD_LCTRL};

std::vector<Situation> Situations() {
    const auto runTrafficLight = Join({{kF2}, Typed("CAKAJ"), {kEnter, kEnter, kAltF3, kF8}});
    const auto runMeasurement = Join({{kAltM, kEnter}, Typed("MERI"), {kEnter, kEnter, kAltF3, kF8}});
    return {
        {"desktop", {kEnter}},
        {"table", Join({{kEnter, kF1}, Typed("PROBA"), {kEnter, kEnter}})},
        {"traffic-light", Join({{kEnter}, runTrafficLight})},
        {"measurement", Join({{kEnter}, runMeasurement})},
        {"traffic-light-panel-hidden", Join({{kEnter, kHidePanel}, runTrafficLight})},
        {"measurement-panel-hidden", Join({{kEnter, kHidePanel}, runMeasurement})},
        {"key-to-frame", {kEnter}, Measure::KeyToFrame},
        {"startup", {kEnter}, Measure::Startup},
    };
}

// Tables whose one row waits 90 s: long enough for any measurement here.
constexpr std::string_view kTrafficLightTable =
    "dronvik SEMAFOR\n"
    " ČAS | V1 | V2 | V3 | V4 | RD1 | RU1 | ZE1 | RD2 | RU2 | ZE2 | KOMENTAR\n"
    " 90.0 |   |    |    |    |     |     | 1   | 1   |     |     | CAKAM\n"
    "      |   |    |    |    |     |     |     |     |     |     | KONEC\n";
constexpr std::string_view kMeasurementTable =
    "dronvik MERITVE\n"
    " ČAS | V1 | V2 | R1 | R2 | DAiz | Vrednost | KOMENTAR\n"
    " 90.0 |   |    | 1  |    | 1    | 5        | MERIM\n"
    "      |   |    |    |    | 1    |          | KONEC\n";

bool WriteTable(const fs::path& file, std::string_view text) {
    const auto loaded = tables::LoadTable(text);
    const auto* table = std::get_if<tables::LoadedTable>(&loaded);
    if (!table) return false;
    std::ofstream out(file, std::ios::binary);
    out << table->bytes;
    return static_cast<bool>(out);
}

// Counts the A/D conversions on their way to the card: two make a point.
class ConversionCounter final : public platform::PortBus {
public:
    explicit ConversionCounter(platform::PortBus& card) : card_(card) {}
    std::uint8_t In(std::uint16_t port) override {
        if (port == card::kPortAnalogIn) ++conversions;
        return card_.In(port);
    }
    void Out(std::uint16_t port, std::uint8_t value) override { card_.Out(port, value); }
    std::atomic<std::uint64_t> conversions{0};

private:
    platform::PortBus& card_;
};

using Clock = std::chrono::steady_clock;
const Clock::time_point kStarted = Clock::now();

double MsSince(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Frames shown, as the host reports them from its own thread.
struct Frames {
    std::atomic<std::uint64_t> count{0};
    std::atomic<Clock::rep> last{0};  // when the last one was shown
    std::atomic<Clock::rep> first{0};
    std::atomic<Clock::rep> second{0};
    // The host's own sums as of the last frame.
    std::atomic<std::uint64_t> lateMicros{0}, presentMicros{0};

    void Shown(const platform::SdlHost::Counts& counts) {
        lateMicros = counts.lateMicros;
        presentMicros = counts.presentMicros;
        const Clock::rep now = Clock::now().time_since_epoch().count();
        last = now;
        const std::uint64_t n = ++count;
        if (n == 1) first = now;
        if (n == 2) second = now;
    }
    static Clock::time_point At(Clock::rep ticks) { return Clock::time_point(Clock::duration(ticks)); }
};

// The share of the window's pixels, as the display holds them, that are no palette colour.
// With DRONVIK_BENCH_SHOTS set to a folder, the window is also saved there as NAME.png.
double OffPaletteShare(unsigned long window, std::string_view name, int& width, int& height) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return -1;
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    width = attributes.width;
    height = attributes.height;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) {
        XCloseDisplay(display);
        return -1;
    }
    std::uint64_t off = 0;
    platform::RgbImage shot{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const platform::Rgb colour{static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                                       static_cast<std::uint8_t>(pixel)};
            off += std::find(platform::kDefaultPalette.begin(), platform::kDefaultPalette.end(), colour) ==
                   platform::kDefaultPalette.end();
            shot.pixels.push_back(colour);
        }
    XDestroyImage(image);
    XCloseDisplay(display);
    if (const char* folder = std::getenv("DRONVIK_BENCH_SHOTS"))
        platform::WritePng((fs::path(folder) / (std::string(name) + ".png")).string(), shot);
    return static_cast<double>(off) / (static_cast<double>(width) * height);
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}


void Type(const std::vector<Key>& keys) { testing_support::Type(keys, 150ms); }

void MeasureCpu(const Situation& situation, double seconds, ConversionCounter& counter, const Frames& frames,
                unsigned long window) {
    const double cpuBefore = CpuSeconds();
    const std::uint64_t conversionsBefore = counter.conversions;
    const std::uint64_t lateBefore = frames.lateMicros, presentBefore = frames.presentMicros;
    const auto wallBefore = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = MsSince(wallBefore, Clock::now()) / 1000;
    const double cpu = CpuSeconds() - cpuBefore;
    const double points = static_cast<double>(counter.conversions - conversionsBefore) / 2;
    int width = 0, height = 0;
    const double offPalette = OffPaletteShare(window, situation.name, width, height);
    std::printf("%-28s %6.2f %% of a core", std::string(situation.name).c_str(), 100 * cpu / wall);
    if (points > 0) {
        // Where a point's time beyond its two settle delays goes.
        std::printf(", %.1f points/s (per point: %.0f us woken late, %.0f us showing frames)", points / wall,
                    static_cast<double>(frames.lateMicros - lateBefore) / points,
                    static_cast<double>(frames.presentMicros - presentBefore) / points);
    }
    std::printf(", %.2f %% of %dx%d pixels off the palette\n", 100 * offPalette, width, height);
}

// The menu opens and closes, again and again: from each key event to the frame after it.
void MeasureKeyToFrame(const Frames& frames) {
    std::vector<double> latencies;
    for (int press = 0; press < 40; ++press) {
        const std::uint64_t before = frames.count;
        const auto pushed = Clock::now();
        Push(press % 2 ? Key{SDLK_ESCAPE} : Key{SDLK_d, KMOD_LALT});
        while (frames.count == before && Clock::now() - pushed < 1s) std::this_thread::sleep_for(100us);
        if (frames.count != before) latencies.push_back(MsSince(pushed, Frames::At(frames.last)));
        std::this_thread::sleep_for(150ms);
    }
    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty()) return (void)std::printf("key-to-frame: no frame answered\n");
    std::printf("%-28s median %.2f ms, slowest %.2f ms (%zu of 40 keys answered)\n", "key-to-frame",
                latencies[latencies.size() / 2], latencies.back(), latencies.size());
}

void MeasureStartup(const Frames& frames, Clock::time_point desktopDrawn) {
    std::printf("%-28s first frame %.1f ms, the desktop %.1f ms after main() began\n", "startup",
                MsSince(kStarted, Frames::At(frames.first)), MsSince(kStarted, desktopDrawn));
}

// Types the keys at a person's pace, lets the situation settle, measures, and closes the window.
void Drive(const Situation& situation, double seconds, ConversionCounter& counter, const Frames& frames,
           unsigned long window, const fs::path& drive) {
    // The second frame is the desktop's: the first shows the screen as the window opened.
    while (frames.count < 2) std::this_thread::sleep_for(1ms);
    const Clock::time_point desktopDrawn = Frames::At(frames.second);
    std::this_thread::sleep_for(300ms);
    Type(situation.keys);
    std::this_thread::sleep_for(2s);
    switch (situation.measure) {
    case Measure::Cpu: MeasureCpu(situation, seconds, counter, frames, window); break;
    case Measure::KeyToFrame: MeasureKeyToFrame(frames); break;
    case Measure::Startup: MeasureStartup(frames, desktopDrawn); break;
    }
    // Measured: a run in a long timed row would not end soon, so the program ends here.
    std::fflush(stdout);
    std::error_code ignored;
    fs::remove_all(drive, ignored);
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    const auto situations = Situations();
    const Situation* chosen = nullptr;
    for (const Situation& s : situations)
        if (argc > 1 && s.name == argv[1]) chosen = &s;
    if (!chosen) {
        std::fprintf(stderr, "usage: window_situations SITUATION [SECONDS]; situations:");
        for (const Situation& s : situations) std::fprintf(stderr, " %s", std::string(s.name).c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;

    const fs::path drive = fs::temp_directory_path() / ("dronvik-window-bench-" + std::to_string(getpid()));
    fs::create_directories(drive);
    std::string error;
    auto card = app::OpenCard(false, &error);
    if (!card) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    ::setenv("INICPATH", "C:\\DRONVIK", 0);
    if (std::string problem = platform::dos::MountDriveC(drive); !problem.empty())
        return std::fprintf(stderr, "%s\n", problem.c_str()), 1;
    if (std::string problem = app::PrepareDriveC(app::InstalledDataDir()); !problem.empty())
        return std::fprintf(stderr, "%s\n", problem.c_str()), 1;
    if (!WriteTable(drive / "DRONVIK" / "SEMAFOR" / "CAKAJ.DAT", kTrafficLightTable) ||
        !WriteTable(drive / "DRONVIK" / "MERITVE" / "MERI.DAT", kMeasurementTable))
        return std::fprintf(stderr, "cannot write the tables\n"), 1;

    auto host = platform::SdlHost::Create(&error);
    if (!host) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    platform::SetHost(host.get());
    ConversionCounter counter(card->Bus());
    host->SetPorts(&counter);
    cardpanel::CardPanel panel(*card->Simulation());
    host->SetSidePanel(&panel);

    Frames frames;
    host->SetPresentObserver([&frames, &host] { frames.Shown(host->Counted()); });
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const unsigned long window = SDL_GetWindowWMInfo(host->Window(), &info) ? info.info.x11.window : 0;
    std::thread driver(Drive, std::cref(*chosen), seconds, std::ref(counter), std::cref(frames), window, drive);
    driver.detach();
    app::RunWorkbench();
    std::fprintf(stderr, "window_situations: the workbench ended before it was measured\n");
    return 1;
}
