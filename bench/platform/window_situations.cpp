// The workbench in a real window for ten seconds in one situation, driven by key events
// fed to the SDL host as a keyboard would give them; prints the CPU the program used, in
// per cent of one core, and for a measurement run the points it took per second.
// Run all situations with bench/platform/window_cpu.sh BUILD_DIR (starts Xvfb).
#include <SDL.h>
#include <sys/resource.h>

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
#include "platform/sdl/sdl_host.h"
#include "tables/tabletext.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A key as SDL gives it: the key press, and the typed text where the key types one.
struct Key {
    SDL_Keycode sym;
    Uint16 mod = KMOD_NONE;
    const char* text = nullptr;
};

struct Situation {
    std::string_view name;
    std::vector<Key> keys;
};

std::vector<Key> Typed(std::string_view word) {
    static std::vector<std::string> texts;  // the events point at them
    std::vector<Key> keys;
    for (char c : word) {
        texts.emplace_back(1, c);
        keys.push_back({static_cast<SDL_Keycode>(c - 'A' + 'a'), KMOD_NONE, nullptr});
        keys.back().text = texts.back().c_str();
    }
    return keys;
}

std::vector<Key> Join(std::initializer_list<std::vector<Key>> parts) {
    std::vector<Key> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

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

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void Push(const Key& key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key.sym;
    event.key.keysym.mod = key.mod;
    SDL_PushEvent(&event);
    if (!key.text) return;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", key.text);
    SDL_PushEvent(&text);
}

// Types the keys at a person's pace, lets the situation settle, measures, and closes the window.
void Drive(const Situation& situation, double seconds, ConversionCounter& counter) {
    std::this_thread::sleep_for(500ms);
    for (const Key& key : situation.keys) {
        Push(key);
        std::this_thread::sleep_for(150ms);
    }
    std::this_thread::sleep_for(2s);
    const double cpuBefore = CpuSeconds();
    const std::uint64_t conversionsBefore = counter.conversions;
    const auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpu = CpuSeconds() - cpuBefore;
    const double points = static_cast<double>(counter.conversions - conversionsBefore) / 2;
    std::printf("%-28s %6.2f %% of a core", std::string(situation.name).c_str(), 100 * cpu / wall);
    if (points > 0) std::printf(", %.1f points/s", points / wall);
    std::printf("\n");
    std::fflush(stdout);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // A program that does not end on the close request is not measured further.
    std::this_thread::sleep_for(10s);
    std::fprintf(stderr, "window_situations: the workbench did not close\n");
    std::_Exit(1);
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

    std::thread driver(Drive, std::cref(*chosen), seconds, std::ref(counter));
    driver.detach();
    const int code = app::RunWorkbench();
    host->SetSidePanel(nullptr);
    platform::SetHost(nullptr);
    host.reset();
    fs::remove_all(drive);
    std::fflush(stdout);
    std::_Exit(code);
}
