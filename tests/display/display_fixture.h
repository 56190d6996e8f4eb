#pragma once
// A headless host with the graphics driver on drive C:, the display at its program-start
// values and graphics mode on.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/graphics.h"
#include "support/headless_fixture.h"

namespace display_testing {

// Writes bytes to a file of drive C: given by its DOS path.
void WriteDosFile(const std::string& dosPath, const std::vector<std::uint8_t>& bytes);
// Writes the driver files into a directory of drive C:.
void InstallDriverFiles(std::string_view dosDirectory);

class DisplayTest : public testing_support::HeadlessTest {
protected:
    DisplayTest();
    ~DisplayTest() override;

    // The colour index of an absolute screen pixel.
    int Pixel(int x, int y) { return host().Frame().At(x, y); }
};

// Probes of the current host's framebuffer at world points; they select window n.
// The absolute screen pixel of a world point of window n.
void ScreenPoint(int n, double x, double y, int& sx, int& sy);
int WorldPixel(int n, double x, double y);
// The colour of a lamp's ring of world radius r around (x, y), where it crosses the
// centre row on the right.
int LampRing(int n, double x, double y, double r);

}  // namespace display_testing
