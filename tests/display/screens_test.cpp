// The process screens: the card initialised first, every lamp dark, the hint shown, the
// comment line blank, the windows where the card driver expects them.
#include "display/screens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "display/widgets.h"
#include "display_fixture.h"
#include "graph/graph.h"
#include "platform/ports.h"

namespace {

using namespace display;

struct PortWrite {
    std::uint16_t port;
    std::uint8_t value;
    bool operator==(const PortWrite&) const = default;
};

class RecordingBus : public platform::PortBus {
public:
    std::uint8_t In(std::uint16_t) override { return 0; }
    void Out(std::uint16_t port, std::uint8_t value) override { writes.push_back({port, value}); }
    std::vector<PortWrite> writes;
};

class ScreenTest : public testing_support::HeadlessTest {
protected:
    ScreenTest() {
        display_testing::InstallDriverFiles("C:\\");
        host().SetPorts(&bus_);
        InitDisplay();
    }
    ~ScreenTest() override {
        graph::CloseGraph();
        host().SetPorts(nullptr);
    }
    int Pixel(int x, int y) { return host().Frame().At(x, y); }
    int Ring(int n, double x, double y, double r) { return display_testing::LampRing(n, x, y, r); }
    std::vector<int> UpwardColumn(int n, int count) {
        std::vector<int> rings;
        for (int k = 1; k <= count; ++k) rings.push_back(Ring(n, 1, k, 0.3));
        return rings;
    }
    bool TextIn(int n) {
        const WorldWindow& w = GetWorldWindow(n);
        for (int y = w.PixTop + 2; y < w.PixBottom - 1; ++y)
            for (int x = w.PixLeft + 2; x < w.PixRight - 1; ++x)
                if (Pixel(x, y) == graph::Black) return true;
        return false;
    }
    void ExpectCommonParts() {
        EXPECT_EQ(bus_.writes,
                  (std::vector<PortWrite>{{0x243, 0x80}, {0x253, 0x99}, {0x242, 0x0B}}));
        EXPECT_EQ(host().Mode(), platform::VideoMode::Graphics);
        EXPECT_EQ(Pixel(639, 479), graph::DarkGray);  // the background around the panels
        EXPECT_TRUE(TextIn(CardWindow::Hint));
        EXPECT_FALSE(TextIn(CardWindow::Comment));
        EXPECT_EQ(UpwardColumn(CardWindow::Inputs, 8), std::vector<int>(8, graph::DarkGray));
    }

    RecordingBus bus_;
};

// Outputs and motors dark, relays off: the card as InitCard leaves it.
TEST_F(ScreenTest, GeneralScreenShowsTheCardAsInitCardLeftIt) {
    ShowGeneralScreen();
    ExpectCommonParts();
    for (int k = 1; k <= 12; ++k)
        EXPECT_EQ(Ring(CardWindow::Outputs, 1, 14 - k - 1, 0.3), graph::DarkGray) << k;
    EXPECT_EQ(UpwardColumn(CardWindow::Motors, 3), std::vector<int>(3, graph::DarkGray));
    for (int k = 1; k <= 4; ++k) {
        const double y = 6.5 - k - 1.45;
        EXPECT_EQ(Ring(CardWindow::Relays, 1.7, y, 0.9), graph::Cyan) << k;
        EXPECT_EQ(Ring(CardWindow::Relays, 10.7, y, 0.9), graph::Cyan) << k;  // contact 1 closed
        EXPECT_EQ(Ring(CardWindow::Relays, 23, y, 0.9), graph::DarkGray) << k;
    }
    EXPECT_EQ(GetWorldWindow(CardWindow::Voltmeter).XMax, 12);
    EXPECT_EQ(GetWorldWindow(CardWindow::DacGraph).XMax, 30);
    EXPECT_EQ(GetChartRecord(CardWindow::DacGraph).YStep, 3);
}

TEST_F(ScreenTest, TrafficLightsStandSideBySide) {
    ShowTrafficLightScreen();
    ExpectCommonParts();
    for (int n : {CardWindow::TrafficLight1, CardWindow::TrafficLight2}) {
        EXPECT_EQ(UpwardColumn(n, 3), std::vector<int>(3, graph::DarkGray)) << n;
        EXPECT_DOUBLE_EQ(GetWorldWindow(n).NdcY1, 0.1);
        EXPECT_DOUBLE_EQ(GetWorldWindow(n).NdcY2, 0.99);
    }
    EXPECT_GT(GetWorldWindow(CardWindow::TrafficLight1).NdcX1,
              GetWorldWindow(CardWindow::Inputs).NdcX2);
    EXPECT_GT(GetWorldWindow(CardWindow::TrafficLight2).NdcX1,
              GetWorldWindow(CardWindow::TrafficLight1).NdcX2);
}

TEST_F(ScreenTest, MeasurementScreenHasTwoGraphsAndAMeter) {
    ShowMeasurementScreen();
    ExpectCommonParts();
    EXPECT_EQ(GetChartRecord(CardWindow::AnalogGraph).XStep, 6);
    EXPECT_EQ(GetChartRecord(CardWindow::DacGraph).XStep, 6);
    EXPECT_EQ(GetChartRecord(CardWindow::Voltmeter).XStep, 3);
}

TEST_F(ScreenTest, FirstCommentErasesTheHintTextOnce) {
    ShowGeneralScreen();
    ShowComment("KORAK 1");
    EXPECT_TRUE(TextIn(CardWindow::Comment));
    ShowComment(" ");
    EXPECT_FALSE(TextIn(CardWindow::Comment));
}

TEST_F(ScreenTest, ScreensBuildAgainFromScratch) {
    ShowGeneralScreen();
    ShowInputs(CardWindow::Inputs, 0xFF);
    graph::CloseGraph();
    ShowGeneralScreen();
    EXPECT_EQ(UpwardColumn(CardWindow::Inputs, 8), std::vector<int>(8, graph::DarkGray));
}

}  // namespace
