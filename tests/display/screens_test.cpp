// The process screens: the card initialised first, every lamp dark, the hint shown, the
// comment line blank, the windows where the card driver expects them.
#include "display/screens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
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

    // Whether a left- and bottom-justified text of `length` characters at world (x, y) of
    // window n shows whole: both colours in each of its character cells and in each of the
    // glyphs' rows, so that no part of it is lost on a background of the ink's colour.
    bool Readable(int n, double x, double y, std::string_view text) {
        int left = 0, bottom = 0;
        display_testing::ScreenPoint(n, x, y, left, bottom);
        return ReadableAt(left, bottom - 8, text);
    }
    // The same for the 8x8 cells of a text whose top left pixel is (left, top).
    bool ReadableAt(int left, int top, std::string_view text) {
        const auto bothColours = [&](int x1, int y1, int x2, int y2) {
            bool white = false, black = false;
            for (int py = y1; py <= y2; ++py)
                for (int px = x1; px <= x2; ++px) (Pixel(px, py) == graph::Black ? black : white) = true;
            return white && black;
        };
        const int right = left + 8 * static_cast<int>(text.size()) - 1;
        for (int row = 0; row < 6; ++row)
            if (!bothColours(left, top + row, right, top + row)) return false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const int cell = left + 8 * static_cast<int>(i);
            if (text[i] != ' ' && !bothColours(cell, top, cell + 7, top + 7)) return false;
        }
        return true;
    }
    // A meter scale label, centred 6 pixels above the scale at x.
    bool MeterLabelReadable(double x, std::string_view text) {
        int centre = 0, scale = 0;
        display_testing::ScreenPoint(CardWindow::Voltmeter, x, MeterCurve(x, 0, 12, 0, 4), centre, scale);
        return ReadableAt(centre - 4 * static_cast<int>(text.size()), scale - 6 - 8, text);
    }
    // How often the colour changes on the way down from the centre of the lamp at world
    // (x, y) of window n to that of the lamp below it at (x, y - 1).
    int ChangesToTheNextLamp(int n, double x, double y) {
        int sx = 0, top = 0, bottom = 0;
        display_testing::ScreenPoint(n, x, y, sx, top);
        display_testing::ScreenPoint(n, x, y - 1, sx, bottom);
        int changes = 0;
        for (int py = top + 1; py <= bottom; ++py) changes += Pixel(sx, py) != Pixel(sx, py - 1);
        return changes;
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
    EXPECT_TRUE(Readable(CardWindow::Inputs, 1, 9, "VHODI 8X"));
    for (int k = 1; k <= 8; ++k) EXPECT_TRUE(Readable(CardWindow::Inputs, 2, k - 0.2, "Vhod " + std::to_string(k))) << k;
    EXPECT_TRUE(Readable(CardWindow::Outputs, 2.3, 14 - 1 - 1.5, "IZHOD 1"));
    EXPECT_TRUE(Readable(CardWindow::Motors, 2, 0.8, "MOTOR 1"));
    EXPECT_TRUE(Readable(CardWindow::Relays, 4, 6.5 - 1 - 1.6, "RELE1"));
    EXPECT_TRUE(Readable(CardWindow::Relays, 0.5, 6.5 - 1.1, "   RELE IZHODI 4X"));
    EXPECT_TRUE(Readable(CardWindow::Hint, 1, 2, "ZA IZHOD PRITISNI TIPKO < Q > !")) << "the hint";
    EXPECT_TRUE(Readable(CardWindow::DacGraph, -3, 14 + 2.8, "D/A PRETVORNIK")) << "the graph's title";
    EXPECT_TRUE(Readable(CardWindow::Voltmeter, -1.2, 4 + 0.8, "A/D PRETVORNIK")) << "the meter's title";
    for (int volts = 0; volts <= 12; volts += 2)
        EXPECT_TRUE(MeterLabelReadable(volts, std::to_string(volts) + ".0")) << "the meter's " << volts << ".0";

    // Relay 1 on: its "Izhod1" lamp dark, the three below lit. From a dark lamp's centre:
    // its ring, a gap, the lit disc below; from a lit one: a gap, the next disc.
    ShowRelays(CardWindow::Relays, RelayStates{1, 0, 0, 0});
    const struct {
        int relay, changes;
    } relayCases[] = {{1, 3}, {2, 2}, {3, 2}};
    for (const auto [relay, changes] : relayCases)
        EXPECT_EQ(ChangesToTheNextLamp(CardWindow::Relays, 10.7, 6.5 - relay - 1.45), changes) << "relay " << relay;

    const std::vector<int> dark = Disc(CardWindow::Outputs, 1, 14 - 1 - 1);
    ShowOutputs(CardWindow::Outputs, 0x001);
    EXPECT_NE(Disc(CardWindow::Outputs, 1, 14 - 1 - 1), dark) << "output 1 lit";
    EXPECT_EQ(Disc(CardWindow::Outputs, 1, 14 - 2 - 1), dark) << "output 2 dark";
    ShowComment("KORAK 1");
    EXPECT_TRUE(Readable(CardWindow::Comment, 1, 2, "KORAK 1")) << "the comment";
}

// The measurement screen's panels and charts are smaller still.
TEST_F(MonoScreenTest, MeasurementScreenTitlesCanBeRead) {
    ShowMeasurementScreen();
    EXPECT_TRUE(Readable(CardWindow::Inputs, 1, 9, "VHODI 8X"));
    EXPECT_TRUE(Readable(CardWindow::Voltmeter, -1.2, 4 + 0.8, "MERILNIK NAPETOSTI"));
    EXPECT_TRUE(Readable(CardWindow::AnalogGraph, -3, 14 + 2.8, "GRAF NAPETOSI NA VHODU A/D PRETVORNIKA"));
}

TEST_F(MonoScreenTest, TrafficLightsShowEveryLampStateApart) {
    ShowTrafficLightScreen();
    EXPECT_TRUE(Readable(CardWindow::TrafficLight1, 0.5, 9, "    SEMAFOR 1"));
    EXPECT_TRUE(Readable(CardWindow::TrafficLight1, 2, 2.8, "RDECA"));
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
