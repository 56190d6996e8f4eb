#include "cli/chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "platform/cp852.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

Signal Digital(const char* name, std::vector<Signal::Change> changes) {
    return {name, Signal::Kind::Output, true, std::move(changes)};
}

// Two runs with a row of each kind of lane: a signal that changes, one that does not
// (no lane), the D/A trace; the first difference marked.
std::vector<ChartedRun> TwoRuns() {
    ChartedRun reference;
    reference.title = "reference: REF.DAT (TABELA)";
    reference.signals = {Digital("I1", {{0, 0, 0}, {500, 9, 1}, {2500, 45, 0}}), Digital("I2", {{0, 0, 0}}),
                         {"D/A", Signal::Kind::Analog, true, {{0, 0, 0}, {1000, 18, 128}, {3000, 54, 255}}}};
    reference.rows = {{0, 1, "ZAGON"}, {500, 2, std::string("ČRPALKA"_cp)}, {2500, 3, "KONEC"}};
    reference.endMs = 4000;
    ChartedRun student = reference;
    student.title = "student: ANA.DAT (TABELA)";
    student.signals[0].changes[2].ms = 3500;
    return {reference, student};
}

// The chart a teacher prints: pinned pixel by pixel. DRONVIK_UPDATE_GOLDEN=1 writes the
// golden file anew after a deliberate change of the drawing.
TEST(TimingChart, TheGoldenChartPixelByPixel) {
    const Figure figure = TimingChart(TwoRuns(), ChartMark{2500, "first difference: 2.500 s, I1"});
    const platform::RgbImage image = Rasterize(figure);
    const std::string golden = std::string(DRONVIK_CLI_GOLDEN_DIR) + "/chart.png";
    if (std::getenv("DRONVIK_UPDATE_GOLDEN")) {
        ASSERT_EQ(platform::WritePng(golden, image), "");
    }
    const platform::RgbImage expected = platform::ReadPng(golden);
    ASSERT_EQ(image.width, expected.width);
    ASSERT_EQ(image.height, expected.height);
    int differing = 0;
    for (std::size_t i = 0; i < image.pixels.size(); ++i) differing += image.pixels[i] != expected.pixels[i];
    EXPECT_EQ(differing, 0) << "pixels differ from " << golden;
}

// What the chart must show, whatever its look: a lane only for signals that change, both
// runs' traces in it, landscape A4 proportions.
TEST(TimingChart, LanesOnlyForSignalsThatChange) {
    const Figure figure = TimingChart(TwoRuns(), ChartMark{2500, "first difference"});
    std::vector<std::string> names;
    for (const Label& label : figure.labels) names.push_back(label.text);
    EXPECT_EQ(std::count(names.begin(), names.end(), "I1"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "I2"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "D/A [V]"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "ZAGON"), 2);
    EXPECT_EQ(figure.polylines.size(), 4u);  // I1 and the D/A, in each run
    EXPECT_GT(figure.width, figure.height);
}

bool HasBox(const Figure& figure, platform::Rgb fill) {
    return std::any_of(figure.boxes.begin(), figure.boxes.end(), [&](const Box& box) { return box.fill == fill; });
}

// The mark stands beside the edge it marks, never over it: a glitch of 2 ms stays in view.
// The lane that differs is highlighted.
TEST(TimingChart, TheMarkLeavesTheEdgeInViewAndTheDifferingLaneIsHighlighted) {
    constexpr platform::Rgb kMarkRed{210, 0, 0}, kHighlight{255, 222, 222};
    const Figure figure = TimingChart(TwoRuns(), ChartMark{2500, "first difference"}, {"I1"});
    const auto mark = std::find_if(figure.boxes.begin(), figure.boxes.end(),
                                   [&](const Box& box) { return box.fill == kMarkRed; });
    ASSERT_NE(mark, figure.boxes.end());
    const Polyline& reference = figure.polylines.front();  // I1 of the reference, falling at 2.5 s
    const int edge = reference.points[reference.points.size() - 2].first;
    EXPECT_LT(mark->x + mark->width, edge);
    EXPECT_GT(mark->x + mark->width, edge - 8);
    EXPECT_TRUE(HasBox(figure, kHighlight));
    EXPECT_FALSE(HasBox(TimingChart(TwoRuns(), std::nullopt), kHighlight));
}

// The scenario set the inputs alike for both runs: one trace shows them.
TEST(TimingChart, InputsAreDrawnOnceAsTheScenarioSetThem) {
    std::vector<ChartedRun> runs = TwoRuns();
    for (ChartedRun& run : runs) run.signals.push_back({"V1", Signal::Kind::Input, false, {{0, 0, 0}, {1500, 27, 1}}});
    const Figure figure = TimingChart(runs, std::nullopt);
    EXPECT_EQ(figure.polylines.size(), 5u);
}

// Thirty signals of two runs (the inputs, twenty outputs, the converters) on one landscape
// A4 page, its texts no smaller than elsewhere.
TEST(TimingChart, AComparisonOfThirtySignalsFitsALandscapePage) {
    std::vector<ChartedRun> runs = TwoRuns();
    for (ChartedRun& run : runs) {
        run.signals.clear();
        for (int k = 0; k < 8; ++k)
            run.signals.push_back({"V" + std::to_string(k + 1), Signal::Kind::Input, false, {{0, 0, 0}, {100u * k, 0, 1}}});
        for (int k = 0; k < 20; ++k)
            run.signals.push_back(Digital(("S" + std::to_string(k)).c_str(), {{0, 0, 0}, {100u * k, 0, 1}}));
        for (const char* name : {"D/A", "A/D"})
            run.signals.push_back({name, Signal::Kind::Analog, true, {{0, 0, 0}, {1000, 18, 128}}});
    }
    const Figure figure = TimingChart(runs, ChartMark{2500, "first difference"});
    EXPECT_EQ(figure.width, 1600);
    EXPECT_LE(figure.height * std::sqrt(2.0), figure.width);
    for (const Label& label : figure.labels) EXPECT_EQ(label.scale, 2) << label.text;
}

TEST(TimingChart, SvgHoldsTheSameShapes) {
    const fs::path svg = fs::temp_directory_path() / ("dronvik-chart-" + std::to_string(getpid()) + ".svg");
    ASSERT_EQ(WriteFigure(svg.string(), TimingChart(TwoRuns(), std::nullopt)), "");
    std::ifstream in(svg);
    std::stringstream text;
    text << in.rdbuf();
    fs::remove(svg);
    const std::string xml = text.str();
    EXPECT_EQ(xml.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
    EXPECT_NE(xml.find(">ČRPALKA</text>"), std::string::npos);  // code page 852 becomes UTF-8
    std::size_t polylines = 0;
    for (std::size_t at = xml.find("<polyline"); at != std::string::npos; at = xml.find("<polyline", at + 1)) ++polylines;
    EXPECT_EQ(polylines, 4u);
    EXPECT_EQ(WriteFigure("chart.gif", Figure{}), "chart.gif: a chart is a .png or a .svg file");
}

}  // namespace
}  // namespace cli
