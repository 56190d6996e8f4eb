/*
 * Puts the driver files in the root of drive C: and only then starts graphics, because InitGraph
 * with an empty path looks for them there; the destructor closes graphics again.
 */
#include "graph_fixture.h"

#include "graph/driverfile.h"
#include "graph/driverinstall.h"
#include "platform/file.h"

namespace graph_testing {

GraphTest::GraphTest() {
    InstallDriverFiles("C:\\");
    int driver = graph::Detect, mode = 0;
    graph::InitGraph(driver, mode, "");
    EXPECT_EQ(graph::GraphResult(), graph::grOk);
}

GraphTest::~GraphTest() {
    graph::CloseGraph();
    // Reading the result clears it, so an error left by one test does not reach the next.
    graph::GraphResult();
}

void WriteDosFile(std::string_view dosPath, const std::vector<std::uint8_t>& bytes) {
    platform::DosFile file;
    ASSERT_TRUE(file.Open(dosPath, platform::DosFile::Mode::Create)) << dosPath;
    ASSERT_TRUE(file.Write(bytes.data(), bytes.size()));
}

void InstallDriverFiles(std::string_view dosDirectory) { ASSERT_TRUE(graph::InstallDriverFiles(dosDirectory)); }

bool GraphTest::AnyLit(int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (Pixel(x, y) != 0) return true;
    return false;
}

}  // namespace graph_testing
