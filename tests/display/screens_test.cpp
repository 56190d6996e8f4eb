// The process screens: the card initialised first, every lamp dark, the hint shown, the
// comment line blank, the windows where the card driver expects them.
#include "display/screens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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

// The Hercules card: two colours. Every text has both of them in its box, and every lamp
// state looks different from the others.
class MonoScreenTest : public ScreenTest {
protected:
    MonoScreenTest() { ::setenv("DRONVIK_ADAPTER", "hercmono", 1); }
    ~MonoScreenTest() override { ::unsetenv("DRONVIK_ADAPTER"); }

    // Whether both colours show, a few pixels each at least, in the box of a left- and
    // bottom-justified text of `length` characters at world (x, y) of window n.
    bool Readable(int n, double x, double y, std::size_t length) {
        int left = 0, bottom = 0;
        display_testing::ScreenPoint(n, x, y, left, bottom);
        int white = 0, black = 0;
        for (int py = bottom - 7; py <= bottom; ++py)
            for (int px = left; px < left + 8 * static_cast<int>(length); ++px)
                (Pixel(px, py) == graph::Black ? black : white) += 1;
        return white >= 4 && black >= 4;
    }
    // The pixels of a lamp's disc, around its centre.
    std::vector<int> Disc(int n, double x, double y) {
        int cx = 0, cy = 0;
        display_testing::ScreenPoint(n, x, y, cx, cy);
        std::vector<int> pixels;
        for (int py = cy - 4; py <= cy + 4; ++py)
            for (int px = cx - 4; px <= cx + 4; ++px) pixels.push_back(Pixel(px, py));
        return pixels;
    }
};

TEST_F(MonoScreenTest, GeneralScreenLabelsAndLampsCanBeRead) {
    ShowGeneralScreen();
    ASSERT_TRUE(MonoDisplay());
    ASSERT_EQ(graph::GetMaxX(), 719);
    EXPECT_TRUE(Readable(CardWindow::Inputs, 1, 9, 8)) << "VHODI 8X";
    for (int k = 1; k <= 8; ++k) EXPECT_TRUE(Readable(CardWindow::Inputs, 2, k - 0.2, 6)) << "Vhod " << k;
    EXPECT_TRUE(Readable(CardWindow::Outputs, 2.3, 14 - 1 - 1.5, 7)) << "IZHOD 1";
    EXPECT_TRUE(Readable(CardWindow::Motors, 2, 0.8, 7)) << "MOTOR 1";
    EXPECT_TRUE(Readable(CardWindow::Relays, 4, 6.5 - 1 - 1.6, 5)) << "RELE1";
    EXPECT_TRUE(Readable(CardWindow::Relays, 0.5, 6.5 - 1.1, 17)) << "RELE IZHODI 4X";
    EXPECT_TRUE(Readable(CardWindow::Hint, 1, 2, 31)) << "the hint";
    EXPECT_TRUE(Readable(CardWindow::DacGraph, -3, 14 + 2.8, 14)) << "the graph's title";

    const std::vector<int> dark = Disc(CardWindow::Outputs, 1, 14 - 1 - 1);
    ShowOutputs(CardWindow::Outputs, 0x001);
    EXPECT_NE(Disc(CardWindow::Outputs, 1, 14 - 1 - 1), dark) << "output 1 lit";
    EXPECT_EQ(Disc(CardWindow::Outputs, 1, 14 - 2 - 1), dark) << "output 2 dark";
    ShowComment("KORAK 1");
    EXPECT_TRUE(Readable(CardWindow::Comment, 1, 2, 7)) << "the comment";
}

TEST_F(MonoScreenTest, TrafficLightsShowEveryLampStateApart) {
    ShowTrafficLightScreen();
    EXPECT_TRUE(Readable(CardWindow::TrafficLight1, 0.5, 9, 13)) << "SEMAFOR 1";
    EXPECT_TRUE(Readable(CardWindow::TrafficLight1, 2, 2.8, 5)) << "RDECA";
    for (int k = 1; k <= 3; ++k) {
        ShowTrafficLight(CardWindow::TrafficLight1, 0);
        const std::vector<int> off = Disc(CardWindow::TrafficLight1, 1, k);
        ShowTrafficLight(CardWindow::TrafficLight1, static_cast<std::uint16_t>(1 << (k - 1)));
        EXPECT_NE(Disc(CardWindow::TrafficLight1, 1, k), off) << "lamp " << k;
    }
    // Lit, green, yellow and red each look their own: each lamp's disc, centred.
    ShowTrafficLight(CardWindow::TrafficLight1, 7);
    const std::vector<int> green = Disc(CardWindow::TrafficLight1, 1, 1), yellow = Disc(CardWindow::TrafficLight1, 1, 2),
                           red = Disc(CardWindow::TrafficLight1, 1, 3);
    EXPECT_NE(green, yellow);
    EXPECT_NE(green, red);
    EXPECT_NE(yellow, red);
}

}  // namespace
