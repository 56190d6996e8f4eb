/*
 * Puts files on the headless host's drive C:, starts and closes graphics around each test, and
 * reads pixels back at world coordinates. The driver files must be on the drive before
 * InitGraphics looks for them. Both colour probes go through ScreenPoint, which selects the window
 * and adds its pixel origin to the window-relative result.
 */
#include "display_fixture.h"

#include <cmath>
#include <string>

#include "graph/driverinstall.h"
#include "graph/graph.h"
#include "platform/file.h"
#include "platform/host.h"

namespace display_testing {
void WriteDosFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    platform::DosFile file;
    ASSERT_TRUE(file.Open(path, platform::DosFile::Mode::Create)) << path;
    ASSERT_TRUE(file.Write(bytes.data(), bytes.size()));
}

void InstallDriverFiles(std::string_view dosDirectory) { ASSERT_TRUE(graph::InstallDriverFiles(dosDirectory)); }

DisplayTest::DisplayTest() {
    InstallDriverFiles("C:\\");
    display::InitDisplay();
    display::InitGraphics();
}

DisplayTest::~DisplayTest() {
    graph::CloseGraph();
    graph::GraphResult();
}

void ScreenPoint(int n, double x, double y, int& sx, int& sy) {
    display::SelectWindow(n);
    display::WorldToDevice(x, y, sx, sy);
    sx += display::GetWorldWindow(n).PixLeft;
    sy += display::GetWorldWindow(n).PixTop;
}

int WorldPixel(int n, double x, double y) {
    int sx = 0, sy = 0;
    ScreenPoint(n, x, y, sx, sy);
    return platform::TheHost().Frame().At(sx, sy);
}

int LampRing(int n, double x, double y, double r) {
    int sx = 0, sy = 0;
    ScreenPoint(n, x, y, sx, sy);
    // HorizontalScale takes no window, so this relies on ScreenPoint having just selected n.
    sx += static_cast<int>(std::lround(r * display::HorizontalScale()));
    return platform::TheHost().Frame().At(sx, sy);
}

}  // namespace display_testing
