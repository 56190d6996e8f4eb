#pragma once
// A headless host in 640x480 graphics mode, with the driver files on drive C:.
#include <cstdint>
#include <string_view>
#include <vector>

#include "graph/graph.h"
#include "support/headless_fixture.h"

namespace graph_testing {

// Writes bytes to a file of drive C: given by its DOS path.
void WriteDosFile(std::string_view dosPath, const std::vector<std::uint8_t>& bytes);
void InstallDriverFiles(std::string_view dosDirectory);

class GraphTest : public testing_support::HeadlessTest {
protected:
    GraphTest();
    ~GraphTest() override;

    // The colour index of an absolute screen pixel.
    int Pixel(int x, int y) { return host().Frame().At(x, y); }
    // Whether any pixel of the absolute rectangle (edges included) is lit.
    bool AnyLit(int x1, int y1, int x2, int y2);
};

}  // namespace graph_testing
