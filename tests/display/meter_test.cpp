// The analog meter: scale, needle drawn and erased, redraw only on a new value.
#include "display/meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "display/charts.h"
#include "display/graphics.h"
#include "display_fixture.h"
#include "graph/graph.h"

namespace {

using namespace display;
using display_testing::ScreenPoint;
using display_testing::WorldPixel;

class MeterTest : public display_testing::DisplayTest {
protected:
    static constexpr int kWindow = 2;
    MeterTest() {
        // The general screen's voltmeter.
        DefineWindow(kWindow, 0.42, 0.68, 0.99, 0.99);
        Scale(kWindow, 0, 0, 12, 4);
        InitMeter(kWindow, 5, "X", "Y", "A/D PRETVORNIK");
    }
    // Whether the needle to v has yellow two thirds up from the pivot (6, 0) to its tip,
    // give or take the pixel the line's rasterising puts it on.
    bool NeedleShown(double v) {
        const double tipY = 0.6 * 4 + std::sin(std::numbers::pi * v / 12);
        int x = 0, y = 0;
        ScreenPoint(kWindow, 6 + (v - 6) * 2 / 3, tipY * 2 / 3, x, y);
        for (int dx = -1; dx <= 1; ++dx)
            if (Pixel(x + dx, y) == graph::Yellow) return true;
        return false;
    }
};

TEST_F(MeterTest, ScaleCurveIsAHalfSineAboveTheNeedle) {
    EXPECT_DOUBLE_EQ(MeterCurve(0, 0, 12, 0, 4), 0.63 * 4);
    EXPECT_DOUBLE_EQ(MeterCurve(6, 0, 12, 0, 4), 0.63 * 4 + 1);
    EXPECT_NEAR(MeterCurve(12, 0, 12, 0, 4), 0.63 * 4, 1e-12);
    EXPECT_EQ(WorldPixel(kWindow, 6, MeterCurve(6, 0, 12, 0, 4)), graph::Yellow);
    EXPECT_FALSE(MeterMode());  // cleared by the x ticks
}

TEST_F(MeterTest, FirstZeroDrawsItsNeedle) {
    ShowMeter(kWindow, 0);
    EXPECT_TRUE(NeedleShown(0));
    EXPECT_EQ(GetWorldWindow(kWindow).HasPrevious, 1);
}

TEST_F(MeterTest, NeedleIsDrawnAndErased) {
    ShowMeter(kWindow, 6);
    EXPECT_EQ(WorldPixel(kWindow, 6, 2), graph::Yellow);  // the vertical needle of 6 V
    EXPECT_DOUBLE_EQ(GetWorldWindow(kWindow).PrevY, 3.4);

    ShowMeter(kWindow, 3);
    EXPECT_EQ(WorldPixel(kWindow, 6, 2), graph::Blue);
    EXPECT_TRUE(NeedleShown(3));
    EXPECT_EQ(LastMeterValue(kWindow), 3);
    EXPECT_EQ(graph::GetColor(), graph::Yellow);
}

TEST_F(MeterTest, SameValueDrawsNothing) {
    ShowMeter(kWindow, 9);
    int x = 0, y = 0;
    ScreenPoint(kWindow, 6 + 3 * 2.0 / 3, (0.6 * 4 + std::sin(std::numbers::pi * 9 / 12)) * 2 / 3,
                x, y);
    host().Frame().Set(x, y, graph::Red);
    ShowMeter(kWindow, 9);
    EXPECT_EQ(Pixel(x, y), graph::Red);
}

TEST_F(MeterTest, ValueBeyondTheScaleIsClippedToTheDataArea) {
    const WorldWindow& data = GetWorldWindow(kWindow);
    const int rightOfData = Pixel(data.PixRight + 2, data.PixBottom - 1);
    ShowMeter(kWindow, 40);
    EXPECT_EQ(Pixel(data.PixRight + 2, data.PixBottom - 1), rightOfData);
}

TEST_F(MeterTest, AMeterDrawnAgainShowsTheSameValueAgain) {
    ShowMeter(kWindow, 5);
    DefineWindow(kWindow, 0.42, 0.68, 0.99, 0.99);
    Scale(kWindow, 0, 0, 12, 4);
    InitMeter(kWindow, 5, "X", "Y", "A/D PRETVORNIK");
    EXPECT_FALSE(LastMeterValue(kWindow).has_value());
    ShowMeter(kWindow, 5);
    EXPECT_TRUE(NeedleShown(5));
}

}  // namespace
