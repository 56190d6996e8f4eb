// Draws the three process screens on a headless host into PNG files, idle and after a few
// widget updates: screens OUTDIR.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "display/graphics.h"
#include "display/screens.h"
#include "display/widgets.h"
#include "graph/graph.h"
#include "platform/cp852.h"
#include "platform/dos.h"
#include "platform/headless/headless_host.h"
#include "platform/png.h"

namespace fs = std::filesystem;

namespace {

// Saves whatever the current host's frame holds at this moment, so the drawing must be done before
// the call. An empty error string means success; a failure is printed and returned, leaving the
// caller to decide whether to go on.
bool Shot(const fs::path& directory, const std::string& name) {
    const std::string path = (directory / (name + ".png")).string();
    const std::string error =
        platform::WritePng(path, platform::ImageOf(platform::TheHost().Frame()));
    if (!error.empty()) std::fprintf(stderr, "screens: %s: %s\n", path.c_str(), error.c_str());
    return error.empty();
}

void PlotRamp(int window, double volts) {
    for (int second = 0; second <= 12; ++second)
        display::PlotTimeGraph(window, second, volts * second / 12.0);
}

// Gives the widgets fixed values, so repeated runs ask for the same picture. As bit patterns, 0x81
// has bits 0 and 7 set, and 0x0A5 has bits 0, 2, 5 and 7.
void ActivateGeneral() {
    using namespace display;
    ShowInputs(CardWindow::Inputs, 0x81);
    ShowMeter(CardWindow::Voltmeter, 6.0);
    ShowOutputs(CardWindow::Outputs, 0x0A5);
    ShowMotors(CardWindow::Motors, 2);
    PlotRamp(CardWindow::DacGraph, 9.0);
    ShowRelays(CardWindow::Relays, {1, 0, 1, 0});
    ShowComment("KORAK 1: ČRPALKA VKLOPLJENA"_cp);
}

void ActivateTraffic() {
    using namespace display;
    ShowInputs(CardWindow::Inputs, 0x05);
    ShowTrafficLight(CardWindow::TrafficLight1, 4);
    ShowTrafficLight(CardWindow::TrafficLight2, 3);
    ShowComment("RDEČA ZA SEMAFOR 1"_cp);
}

// Fills two graphs with ramps of different heights, 10.0 and 6.0, so their lines can be told
// apart.
void ActivateMeasurement() {
    using namespace display;
    ShowInputs(CardWindow::Inputs, 0x10);
    ShowMeter(CardWindow::Voltmeter, 9.0);
    PlotRamp(CardWindow::AnalogGraph, 10.0);
    PlotRamp(CardWindow::DacGraph, 6.0);
    ShowRelays(CardWindow::Relays, {0, 1, 0, 0});
    ShowComment("MERITEV 3"_cp);
}

// One screen to capture: show draws it idle, and activate then updates its widgets on top. The
// name becomes the file name, as in general.png and general-active.png.
struct ScreenShots {
    const char* name;
    void (*show)();
    void (*activate)();
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: screens OUTDIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    std::error_code ec;
    fs::create_directories(out, ec);
    std::string pattern = (fs::temp_directory_path() / "dronvik-screens-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside the string itself, so it needs a writable buffer, and
    // pattern holds the real folder name only after this call.
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "screens: no temporary folder for drive C:\n");
        return 1;
    }
    const fs::path drive = pattern;
    platform::HeadlessHost host;
    // The host has to be set before the first drawing, because Shot takes its frame from
    // TheHost().
    platform::SetHost(&host);
    if (const std::string error = platform::dos::MountDriveC(drive); !error.empty()) {
        std::fprintf(stderr, "screens: %s\n", error.c_str());
        return 1;
    }
    // The graphics drivers are looked for in the current directory, C:\; HERC.BGI serves
    // DRONVIK_ADAPTER=hercmono.
    for (const char* driver : {"EGAVGA.BGI", "HERC.BGI"})
        fs::copy_file(fs::path(DRONVIK_DATA_DIR) / driver, drive / driver, ec);

    const ScreenShots screens[] = {
        {"general", display::ShowGeneralScreen, ActivateGeneral},
        {"traffic", display::ShowTrafficLightScreen, ActivateTraffic},
        {"measurement", display::ShowMeasurementScreen, ActivateMeasurement},
    };
    bool ok = true;
    display::InitDisplay();
    for (const ScreenShots& screen : screens) {
        screen.show();
        // Shot stands before the && so that it still runs after an earlier failure; one bad
        // picture does not stop the rest, but it does make the exit code 1.
        ok = Shot(out, screen.name) && ok;
        screen.activate();
        ok = Shot(out, std::string(screen.name) + "-active") && ok;
        graph::CloseGraph();
    }
    // Host is a local of main, so the global pointer is cleared before the object is destroyed.
    platform::SetHost(nullptr);
    // Passing ec keeps a failed clean-up from throwing, and it does not change the exit code.
    fs::remove_all(drive, ec);
    return ok ? 0 : 1;
}
