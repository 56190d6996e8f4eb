// Charts: tick steps, placements, exponents, labels, the data area and the time graph.
#include <gtest/gtest.h>

#include <vector>

#include "display/charts.h"
#include "display/graphics.h"
#include "display_fixture.h"
#include "graph/graph.h"

namespace {

using display_testing::DisplayTest;
using display_testing::WorldPixel;
using namespace display;

struct StepCase {
    double min, max;
    int k;
    double step;
};

TEST(ChartScale, TickSteps) {
    const StepCase cases[] = {
        {0, 30, 5, 6},      {0, 14, 5, 3}, {0, 4, 5, 0.8},    {0, 4, 4, 1.0},  {0, 250, 5, 50},
        {0, 12, 5, 2},      {0, 12, 4, 3}, {0, 1000, 5, 200}, {-10, 20, 5, 6}, {0, 0.5, 5, 0.1},
        {0, 7777, 5, 2000}, {20, 5, 5, 3}, {0, 0.5, 100, 0},  // a step of 0 draws no ticks at all
    };
    for (const StepCase& c : cases)
        // Powers of ten come through logarithms and are a hair off.
        EXPECT_NEAR(TickStep(c.min, c.max, c.k), c.step, 1e-9)
            << c.min << ".." << c.max << "/" << c.k;
}

struct PlacementCase {
    double min, max;
    int placement;
    double origin;
};

TEST(ChartScale, PlacementsAndOrigins) {
    const PlacementCase cases[] = {
        {0, 30, FromZero, 0},    {-10, 20, AroundZero, 0},   {-5, 0, AroundZero, 0},
        {5, 20, FromMinimum, 5}, {-20, -5, FromMaximum, -5},
    };
    for (const PlacementCase& c : cases) {
        const int placement = PlacementOf(c.min, c.max, AroundZero);
        EXPECT_EQ(placement, c.placement) << c.min << ".." << c.max;
        EXPECT_EQ(AxisOrigin(placement, c.min, c.max), c.origin) << c.min << ".." << c.max;
    }
}

struct ExponentCase {
    double min, max;
    int exponent;
};

TEST(ChartScale, AxisExponents) {
    const ExponentCase cases[] = {
        {0, 30, 0},  {-99, 99, 0},  {0, 1000, 2},   {-100, 50, 1},
        {0, 100, 1}, {0.4, 250, 1}, {-12345, 0, 3},
    };
    for (const ExponentCase& c : cases)
        EXPECT_EQ(AxisExponent(c.min, c.max), c.exponent) << c.min << ".." << c.max;
}

TEST(ChartScale, LabelsHaveOneDecimalInThreeColumns) {
    const std::pair<double, const char*> cases[] = {
        {6, "6.0"}, {12, "12.0"}, {-2.5, "-2.5"}, {0.8, "0.8"}, {2.4, "2.4"}, {-0.0, "0.0"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(TickLabel(value, 1), text);
    EXPECT_EQ(TickLabel(600, 100), "6.0");
}

struct TicksCase {
    double step, min, max;
    int placement;
    TickBase base;
    std::vector<double> at;
};

TEST(ChartScale, TickPositionsPassByPass) {
    const TicksCase cases[] = {
        {6, 0, 30, FromZero, TickBase::Unmarked, {6, 12, 18, 24, 30}},
        {3, 0, 14, FromZero, TickBase::Unmarked, {3, 6, 9, 12}},
        {6, -10, 20, AroundZero, TickBase::Unmarked, {6, 12, 18, -6}},
        {3, 5, 20, FromMinimum, TickBase::Unmarked, {8, 11, 14, 17, 20}},
        {3, -20, -5, FromMaximum, TickBase::Unmarked, {-8, -11, -14, -17, -20}},
        // The meter marks the base of each pass too: 0 twice around zero.
        {2, 0, 12, FromZero, TickBase::Marked, {0, 2, 4, 6, 8, 10, 12}},
        {3, 0, 12, FromZero, TickBase::Marked, {0, 3, 6, 9, 12}},
        {5, -5, 5, AroundZero, TickBase::Marked, {0, 5, 0, -5}},
        {0, 0, 10, FromZero, TickBase::Unmarked, {}},
    };
    for (const TicksCase& c : cases) {
        std::vector<double> at;
        for (const Tick& tick : TickPositions(c.step, c.min, c.max, c.placement, c.base))
            at.push_back(tick.at);
        EXPECT_EQ(at, c.at) << c.min << ".." << c.max << " step " << c.step;
    }
    // The half tick of the negative pass lies towards zero.
    const std::vector<Tick> around = TickPositions(6, -10, 20, AroundZero, TickBase::Unmarked);
    EXPECT_EQ(around.back().at - around.back().step / 2, -3);
}

TEST(ChartScale, InfiniteRangeStillEnds) {
    EXPECT_LE(TickPositions(1, 0, 1e300 * 1e300, FromZero, TickBase::Unmarked).size(), 1000u);
}

class ChartTest : public DisplayTest {
protected:
    static constexpr int kWindow = 5;
    // The general screen's D/A graph.
    void DrawGraph() {
        DefineWindow(kWindow, 0.42, 0.36, 0.99, 0.67);
        Scale(kWindow, 0, 0, 30, 14);
        InitTimeGraph(kWindow, 5, "T", "U", "D/A PRETVORNIK");
    }
};

struct ShrinkCase {
    double x1, y1, x2, y2;
    double margin;
};

TEST_F(ChartTest, ChartShrinksItsWindowToTheDataArea) {
    const ShrinkCase cases[] = {
        {0.42, 0.36, 0.99, 0.67, 0.12},  // the screens' charts keep window-sized text
        {0.01, 0.6, 0.99, 0.99, 0.1},    // wider than 0.74 and higher than 0.34
        {0.1, 0.1, 0.5, 0.9, 0.1},       // higher than 0.74 and wider than 0.34
        {0.1, 0.1, 0.3, 0.9, 0.12},      // high but not wide enough
    };
    for (const ShrinkCase& c : cases) {
        DefineWindow(7, c.x1, c.y1, c.x2, c.y2);
        Scale(7, 0, 0, 30, 14);
        InitTimeGraph(7, 5, "T", "U", "");
        const double w = c.x2 - c.x1, h = c.y2 - c.y1;
        const WorldWindow& data = GetWorldWindow(7);
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2);
        EXPECT_NEAR(data.NdcX1, c.x1 + w * c.margin, 1e-12);
        EXPECT_NEAR(data.NdcY1, c.y1 + h * c.margin, 1e-12);
        EXPECT_NEAR(data.NdcX2, c.x2 - w * c.margin, 1e-12);
        EXPECT_NEAR(data.NdcY2, c.y2 - 2 * h * c.margin, 1e-12);
        // Clipping is back on for the points that follow.
        SelectWindow(7);
        EXPECT_TRUE(graph::GetViewSettings().clip);
    }
}

TEST_F(ChartTest, RecordHoldsStepsExponentsAndPlacements) {
    DrawGraph();
    const ChartRecord& record = GetChartRecord(kWindow);
    EXPECT_EQ(record.XStep, 6);
    EXPECT_EQ(record.YStep, 3);
    EXPECT_EQ(record.XExp, 1);
    EXPECT_EQ(record.YExp, 1);
    EXPECT_EQ(record.XPlacement, FromZero);
    EXPECT_EQ(record.YPlacement, FromZero);

    DefineWindow(6, 0, 0, 0.5, 0.5);
    Scale(6, -100, 5, 1000, 20);
    InitTimeGraph(6, 5, "T", "U", "");
    EXPECT_NEAR(GetChartRecord(6).XExp, 100, 1e-9);
    EXPECT_EQ(GetChartRecord(6).XPlacement, AroundZero);
    EXPECT_EQ(GetChartRecord(6).YPlacement, FromMinimum);
}

TEST_F(ChartTest, ChartPaintsFrameAndDataArea) {
    DrawGraph();
    EXPECT_EQ(WorldPixel(kWindow, 15, 7), graph::Blue);
    const WorldWindow& data = GetWorldWindow(kWindow);
    // The frame around the data area, below the axis labels.
    EXPECT_EQ(Pixel(data.PixRight + 12, data.PixBottom + 14), graph::Magenta);
    // The axes cross at the origin.
    EXPECT_EQ(WorldPixel(kWindow, 15, 0), graph::Yellow);
    EXPECT_EQ(WorldPixel(kWindow, 0, 7), graph::Yellow);
}

TEST_F(ChartTest, TimeGraphDrawsAYellowPolyline) {
    DrawGraph();
    PlotTimeGraph(kWindow, 0, 7);  // only sets the start
    EXPECT_EQ(WorldPixel(kWindow, 6, 7), graph::Blue);
    PlotTimeGraph(kWindow, 12, 7);
    EXPECT_EQ(WorldPixel(kWindow, 6, 7), graph::Yellow);
    EXPECT_EQ(graph::GetColor(), graph::Yellow);
}

TEST_F(ChartTest, TimeGraphWipesAtTheRightEdgeAndStartsAgainOnTheLeft) {
    DrawGraph();
    PlotTimeGraph(kWindow, 1, 10);
    PlotTimeGraph(kWindow, 29, 10);
    ASSERT_EQ(WorldPixel(kWindow, 15, 10), graph::Yellow);

    PlotTimeGraph(kWindow, 30, 4);  // t = xmax wipes and only moves to (xmin, 4)
    EXPECT_EQ(WorldPixel(kWindow, 15, 10), graph::Blue);
    EXPECT_EQ(WorldPixel(kWindow, 15, 4), graph::Blue);
    EXPECT_EQ(WorldPixel(kWindow, 15, 0), graph::Yellow);  // the time axis again
    EXPECT_EQ(GetWorldWindow(kWindow).PlotX, 0);

    PlotTimeGraph(kWindow, 20, 4);
    EXPECT_EQ(WorldPixel(kWindow, 10, 4), graph::Yellow);
}

// A clock that runs on past the right edge: the axis starts again there; a clock set
// back to 0 (as the D/A write does to RunTicks) goes on from the last point.
TEST_F(ChartTest, TimeGraphKeepsPlottingPastItsRightEdge) {
    DrawGraph();
    PlotTimeGraph(kWindow, 0, 10);
    PlotTimeGraph(kWindow, 31, 4);  // wipes; 31 s is the new left edge
    PlotTimeGraph(kWindow, 46, 4);
    EXPECT_EQ(WorldPixel(kWindow, 10, 4), graph::Yellow);
    EXPECT_EQ(GetWorldWindow(kWindow).PlotX, 15);
    PlotTimeGraph(kWindow, 61, 8);  // 30 s after the new edge: wiped again
    EXPECT_EQ(WorldPixel(kWindow, 10, 4), graph::Blue);
    PlotTimeGraph(kWindow, 66, 8);
    PlotTimeGraph(kWindow, 3, 8);   // set back: 3 s after the last point
    EXPECT_EQ(GetWorldWindow(kWindow).PlotX, 8);
    EXPECT_EQ(WorldPixel(kWindow, 7, 8), graph::Yellow);
}

TEST_F(ChartTest, PointsOutsideTheRangeStayInsideTheDataArea) {
    DrawGraph();
    const WorldWindow& data = GetWorldWindow(kWindow);
    const auto rowAbove = [&] {
        std::vector<int> row;
        for (int x = data.PixLeft; x <= data.PixLeft + 30; ++x)
            row.push_back(Pixel(x, data.PixTop - 3));
        return row;
    };
    const std::vector<int> before = rowAbove();
    PlotTimeGraph(kWindow, 0, 7);
    PlotTimeGraph(kWindow, 2, 100);
    EXPECT_EQ(rowAbove(), before);
}

TEST_F(ChartTest, DrawingTwiceShrinksTwice) {
    DrawGraph();
    const double once = GetWorldWindow(kWindow).NdcWidth;
    InitTimeGraph(kWindow, 5, "T", "U", "D/A PRETVORNIK");
    EXPECT_NEAR(GetWorldWindow(kWindow).NdcWidth, once * 0.76, 1e-12);
}

}  // namespace
