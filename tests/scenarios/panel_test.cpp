// The card panel played with during runs: a switch clicked on the panel lets a waiting row
// on, and the lag source gives a measurement its step response.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "cardpanel/layout.h"
#include "platform/framebuffer.h"
#include "platform/png.h"
#include "scenarios/scenario.h"

namespace scenarios {
namespace {
namespace fs = std::filesystem;

// One line of the card trace: "ms,in|out,0xPORT,0xVALUE".
struct Access {
    long ms = 0;
    std::string direction, port, value;
};

std::vector<Access> TraceOf(const fs::path& path) {
    std::vector<Access> accesses;
    std::istringstream text(ReadFile(path));
    for (std::string line; std::getline(text, line);) {
        std::istringstream fields(line);
        Access access;
        std::string ms;
        std::getline(fields, ms, ',');
        std::getline(fields, access.direction, ',');
        std::getline(fields, access.port, ',');
        std::getline(fields, access.value, ',');
        access.ms = std::stol(ms);
        accesses.push_back(access);
    }
    return accesses;
}

const platform::Rgb kLightGrey = platform::kDefaultPalette[7];

// The input switches as the panel shows them: eight light grey outlines side by side below
// the inputs' heading; their top edges are the first row with eight such runs.
std::vector<cardpanel::Rect> SwitchesIn(const platform::RgbImage& panel) {
    for (int y = cardpanel::kInputsTop + 8; y < cardpanel::kAnalogTop; ++y) {
        std::vector<cardpanel::Rect> runs;
        for (int x = 0; x < panel.width; ++x) {
            if (panel.pixels[static_cast<std::size_t>(y * panel.width + x)] != kLightGrey) continue;
            if (!runs.empty() && runs.back().Right() == x - 1) ++runs.back().width;
            else runs.push_back({x, y, 1, 1});
        }
        const bool allWide = std::all_of(runs.begin(), runs.end(), [](const auto& run) { return run.width >= 8; });
        if (runs.size() == 8 && allWide) return runs;
    }
    return {};
}

constexpr double kLagSeconds = 2.0;

// A line of the points beside a measurement table: "time,adc,dac".
struct Point {
    double seconds = 0, adc = 0, dac = 0;
};

std::vector<Point> PointsOf(const fs::path& path) {
    std::vector<Point> points;
    std::istringstream text(ReadFile(path));
    std::string line;
    std::getline(text, line);  // the heading
    while (std::getline(text, line)) {
        Point point;
        char comma = 0;
        std::istringstream(line) >> point.seconds >> comma >> point.adc >> comma >> point.dac;
        points.push_back(point);
    }
    return points;
}

const platform::Rgb kBlue = platform::kDefaultPalette[1], kYellow = platform::kDefaultPalette[14];

// The blue data area of a time graph: 0 to 30 s left to right, 0 to 14 V bottom to top.
struct Chart {
    int left = 0, top = 0, right = 0, bottom = 0;

    int Column(double seconds) const { return left + static_cast<int>(seconds / 30 * (right - left + 1)); }
    double Row(double volts) const { return bottom - volts / 14 * (bottom - top + 1); }
};

// The time graphs from top to bottom: bands of rows with a wide run of blue (the meter's
// dial is narrower).
std::vector<Chart> ChartsIn(const platform::RgbImage& shot) {
    std::vector<Chart> charts;
    bool inBand = false;
    for (int y = 0; y < shot.height; ++y) {
        int first = -1, last = -1, count = 0;
        for (int x = 0; x < shot.width; ++x) {
            if (shot.pixels[static_cast<std::size_t>(y * shot.width + x)] != kBlue) continue;
            if (first < 0) first = x;
            last = x;
            ++count;
        }
        const bool wide = count > shot.width / 2;
        if (wide && !inBand) charts.push_back({first, y, last, y});
        if (wide) {
            charts.back().left = std::min(charts.back().left, first);
            charts.back().right = std::max(charts.back().right, last);
            charts.back().bottom = y;
        }
        inBand = wide;
    }
    return charts;
}

// The highest plotted pixel of the column at `seconds`, above the time axis.
std::optional<int> TopOfPlot(const platform::RgbImage& shot, const Chart& chart, double seconds) {
    const int x = chart.Column(seconds);
    for (int y = chart.top; y < chart.bottom; ++y)
        if (shot.pixels[static_cast<std::size_t>(y * shot.width + x)] == kYellow) return y;
    return std::nullopt;
}

class PanelRuns : public Scenario {};

TEST_F(PanelRuns, ARowWaitingOnInputTwoRunsOnlyOnceItsSwitchIsClickedOnThePanel) {
    auto result = Run("panel-shot panel.png\n");
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const auto switches = SwitchesIn(platform::ReadPng(Out("panel.png").string()));
    ASSERT_EQ(switches.size(), 8u) << "the input switches are not where the panel's heading says";
    const cardpanel::Point inputTwo{switches[1].Centre().x, switches[1].top + 5};

    // Row 1: light 1 red for 1 s once input 2 is on; row 2 the end row.
    const std::string rows = TypeAt(0, "1") + TypeAt(2, "1") + TypeAt(5, "1") + TypeAt(11, "CAKAJ") + "Down\n" +
                             TypeAt(11, "KONEC") + "Down\n";
    result = Run("Enter\nF2\n\"CAKAJ\"\nEnter\nEnter\n" + rows + "Alt-F3\nF8\nwait 2000\ntrace before.csv\n" +
                 "panel-click " + std::to_string(inputTwo.x) + " " + std::to_string(inputTwo.y) +
                 "\nwait 500\ntrace after.csv\nEsc\nwait 100\n");
    ASSERT_EQ(result.exitCode, 0) << result.errors;

    const auto before = TraceOf(Out("before.csv")), after = TraceOf(Out("after.csv"));
    ASSERT_FALSE(before.empty());
    const long clickMs = before.back().ms;
    const auto isLamp = [](const Access& a) { return a.direction == "out" && a.port == "0x240" && a.value == "0x01"; };
    const auto isInputRead = [](const Access& a) { return a.direction == "in" && a.port == "0x252"; };
    EXPECT_EQ(std::count_if(before.begin(), before.end(), isLamp), 0);
    // The row kept reading the inputs while it waited, and saw them all off.
    const auto reads = std::count_if(before.begin(), before.end(), isInputRead);
    EXPECT_GT(reads, 10);
    EXPECT_EQ(std::count_if(before.begin(), before.end(), [&](const Access& a) { return isInputRead(a) && a.value != "0x00"; }), 0);

    const auto lamp = std::find_if(after.begin(), after.end(), isLamp);
    ASSERT_NE(lamp, after.end()) << "light 1 never turned red";
    EXPECT_GE(lamp->ms, clickMs);
    EXPECT_LT(lamp->ms, clickMs + 100) << "the row went on late";
    const auto lastRead = std::find_if(std::make_reverse_iterator(lamp), after.rend(), isInputRead);
    ASSERT_NE(lastRead, after.rend());
    EXPECT_EQ(lastRead->value, "0x02");
}

TEST_F(PanelRuns, TheLagSourceGivesAMeasurementItsStepResponse) {
    // Row 1: the D/A to 10 V, then 3 s of measuring; passes repeat it until Esc, which ends
    // the measuring row under way first.
    const std::string rows = TypeAt(0, "3") + TypeAt(5, "1") + TypeAt(6, "10") + TypeAt(7, "ODZIV") + "Down\n" +
                             TypeAt(7, "KONEC") + "Down\n";
    auto result = Run("Enter\nAlt-M\nEnter\n\"ODZIV\"\nEnter\n" + rows + "Alt-F3\nadc-source lag 2\nF8\nwait 7500\n" +
                      "shot graph.png\ntrace trace.csv\nEsc\nwait 100\n");
    ASSERT_EQ(result.exitCode, 0) << result.errors;

    // The step's time on the points' clock: the trace and the points share the first A/D read.
    const auto trace = TraceOf(Out("trace.csv"));
    const auto write = std::find_if(trace.begin(), trace.end(), [](const Access& a) { return a.port == "0x251"; });
    const auto read = std::find_if(trace.begin(), trace.end(), [](const Access& a) { return a.port == "0x250"; });
    ASSERT_TRUE(write != trace.end() && read != trace.end());
    const auto points = PointsOf(DriveC() / "DRONVIK" / "MERITVE" / "ODZIV-001.CSV");
    ASSERT_GT(points.size(), 100u);
    ASSERT_GT(points.back().seconds, 7.0);
    const double stepSeconds = points.front().seconds - static_cast<double>(read->ms - write->ms) / 1000.0;
    // 10 V asks for byte 212, which the D/A's calibration puts out as what the points say.
    const double dacVolts = points.front().dac;
    EXPECT_NEAR(dacVolts, 9.46, 0.01);
    const double tolerance = 12.0 / 255 + 0.005;  // a converter step and the file's rounding
    for (const Point& point : points) {
        ASSERT_EQ(point.dac, dacVolts) << "at " << point.seconds << " s";
        const double expected = dacVolts * (1 - std::exp(-(point.seconds - stepSeconds) / kLagSeconds));
        ASSERT_NEAR(point.adc, expected, tolerance) << "at " << point.seconds << " s";
    }

    // On the screen: the A/D graph is the upper chart, the D/A graph the one below it.
    const platform::RgbImage shot = platform::ReadPng(Out("graph.png").string());
    const auto charts = ChartsIn(shot);
    ASSERT_EQ(charts.size(), 2u);
    for (const double seconds : {0.5, 1.0, 2.0, 4.0, 7.0}) {
        const double volts = dacVolts * (1 - std::exp(-(seconds - stepSeconds) / kLagSeconds));
        const auto plotted = TopOfPlot(shot, charts[0], seconds);
        ASSERT_TRUE(plotted) << "nothing plotted on the A/D graph at " << seconds << " s";
        EXPECT_NEAR(*plotted, charts[0].Row(volts), 3) << "A/D graph at " << seconds << " s";
    }
    for (const double seconds : {0.5, 3.0, 5.5}) {
        const auto plotted = TopOfPlot(shot, charts[1], seconds);
        ASSERT_TRUE(plotted) << "nothing plotted on the D/A graph at " << seconds << " s";
        EXPECT_NEAR(*plotted, charts[1].Row(dacVolts), 2) << "D/A graph at " << seconds << " s";
    }
    EXPECT_FALSE(TopOfPlot(shot, charts[0], 12.0)) << "the A/D graph runs ahead of the run";
}

}  // namespace
}  // namespace scenarios
