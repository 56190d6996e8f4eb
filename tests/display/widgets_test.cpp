// The instrument panels: lamps lit and dark at their centres, skipped redraws, text lines,
// and the monochrome colour map.
#include "display/widgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "display/graphics.h"
#include "display_fixture.h"
#include "graph/graph.h"

namespace {

using namespace display;
using display_testing::DisplayTest;
using display_testing::LampRing;
using display_testing::ScreenPoint;
using display_testing::WorldPixel;

// The traffic light shares only Dark with the other panels; its lit lamps are green, yellow and
// red instead of Lit.
constexpr int Lit = graph::Cyan, Dark = graph::DarkGray;

class WidgetTest : public DisplayTest {
protected:
    // Every panel in a window of the general screen's size class.
    static constexpr int kWindow = 3;
    void Place(double x1, double y1, double x2, double y2) {
        DefineWindow(kWindow, x1, y1, x2, y2);
    }
    // The radius, in world units, picks what is sampled: 0.3 falls on the ring that carries the
    // state, 0.35 on the white ring around it, and the relay tests pass 0.9 for their larger
    // lamps.
    int Lamp(double x, double y, double innerRadius = 0.3) {
        return LampRing(kWindow, x, y, innerRadius);
    }
    // Lamps at (1, k), counted upwards from the bottom.
    std::vector<int> Column(int count) {
        std::vector<int> colors;
        for (int k = 1; k <= count; ++k) colors.push_back(Lamp(1, k));
        return colors;
    }
    // Lamps at (1, height - k - 1), counted downwards from the title.
    std::vector<int> DownwardColumn(int count, double height) {
        std::vector<int> colors;
        // With height 14, output 1 is read at y = 12 and output 12 at y = 1, so element k - 1
        // stands for bit k - 1 of the word.
        for (int k = 1; k <= count; ++k) colors.push_back(Lamp(1, height - k - 1));
        return colors;
    }
};

TEST_F(WidgetTest, InputLampsCountUpwardsFromTheBottom) {
    Place(0.23, 0.5, 0.41, 0.99);
    DrawInputPanel(kWindow, "VHODI 8X");
    EXPECT_EQ(Column(8), std::vector<int>(8, Dark));
    EXPECT_EQ(Lamp(1, 1, 0.35), graph::White);                 // the outer ring
    EXPECT_EQ(WorldPixel(kWindow, 4.5, 5.5), graph::Magenta);  // panel background
    // 0x81 has bits 0 and 7 set, so the lowest and the highest of the eight lamps light.
    ShowInputs(kWindow, 0x81);
    EXPECT_EQ(Column(8), (std::vector<int>{Lit, Dark, Dark, Dark, Dark, Dark, Dark, Lit}));
    // The disc inside the ring shows the state as well.
    EXPECT_EQ(WorldPixel(kWindow, 1, 1), Lit);
    EXPECT_EQ(WorldPixel(kWindow, 1, 2), Dark);
    // Going from 0x81 to 0x02 must also put lamps 1 and 8 out, so this checks clearing as well as
    // lighting.
    ShowInputs(kWindow, 0x02);
    EXPECT_EQ(Column(8), (std::vector<int>{Dark, Lit, Dark, Dark, Dark, Dark, Dark, Dark}));
}

TEST_F(WidgetTest, OutputLampsCountDownwardsAndSkipAnUnchangedWord) {
    Place(0.01, 0.056, 0.22, 0.99);
    DrawOutputPanel(kWindow, "   IZHODI 12X");
    int x = 0, y = 0;
    ScreenPoint(kWindow, 1, 14 - 1 - 1, x, y);
    // ScreenPoint gives the lamp's centre; 0.3 world units, turned into pixels and rounded, move x
    // out to the ring that the lamp's state colours.
    x += static_cast<int>(std::lround(0.3 * HorizontalScale()));
    host().Frame().Set(x, y, graph::Red);  // a marker on the ring of output 1
    // A zero word looks the same as the dark lamps of a new panel, so only the marker being
    // painted over proves that this call drew.
    ShowOutputs(kWindow, 0);               // the first word after the panel is always drawn
    EXPECT_EQ(Pixel(x, y), Dark);

    // 0x801 is bits 0 and 11, the first and the last of the twelve outputs.
    ShowOutputs(kWindow, 0x801);
    std::vector<int> expected(12, Dark);
    expected.front() = expected.back() = Lit;
    EXPECT_EQ(DownwardColumn(12, 14), expected);
    EXPECT_EQ(LastOutputsShown(), 0x801);
    // The marker goes back on a lamp that is now lit. If the repeated word were drawn again, the
    // pixel would turn Lit; red means the call left the screen alone.
    host().Frame().Set(x, y, graph::Red);
    ShowOutputs(kWindow, 0x801);
    EXPECT_EQ(Pixel(x, y), graph::Red);
}

TEST_F(WidgetTest, RelayLampsShowWhichContactIsClosed) {
    Place(0.42, 0.056, 0.99, 0.35);
    DrawRelayPanel(kWindow, "   RELE IZHODI 4X");
    // Relay k has three lamps in one row, from y = 4.05 for relay 1 down to y = 1.05 for relay 4.
    // The first is lit in either state once the relays are shown; the second is lit when the relay
    // is off and the third when it is on.
    const auto row = [&](int k) {
        const double y = 6.5 - k - 1.45;
        return std::vector<int>{Lamp(1.7, y, 0.9), Lamp(10.7, y, 0.9), Lamp(23, y, 0.9)};
    };
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(row(k), std::vector<int>(3, Dark)) << k;

    ShowRelays(kWindow, {1, 0, 0, 0});  // the states shown at program start differ from these
    EXPECT_EQ(row(1), (std::vector<int>{Lit, Dark, Lit}));
    for (int k = 2; k <= 4; ++k) EXPECT_EQ(row(k), (std::vector<int>{Lit, Lit, Dark})) << k;

    // Relay 1 goes back to off while relay 4 goes on, so each has to swap its second and third
    // lamps in the same call.
    ShowRelays(kWindow, {0, 0, 0, 7});  // any state but 0 is on
    EXPECT_EQ(row(1), (std::vector<int>{Lit, Lit, Dark}));
    EXPECT_EQ(row(4), (std::vector<int>{Lit, Dark, Lit}));
}

TEST_F(WidgetTest, RelaysSkipUnchangedStatesButNotTheFirstAfterThePanel) {
    Place(0.42, 0.056, 0.99, 0.35);
    DrawRelayPanel(kWindow, "   RELE IZHODI 4X");
    // In the second pass the states equal those shown in the first, yet the lamp must light again,
    // so drawing the panel has to cancel the comparison with the last states shown.
    for (int build = 1; build <= 2; ++build) {
        ShowRelays(kWindow, {0, 0, 0, 0});  // all off, as the last shown before this panel
        EXPECT_EQ(Lamp(1.7, 6.5 - 1 - 1.45, 0.9), Lit) << build;
        DrawRelayPanel(kWindow, "   RELE IZHODI 4X");
    }
    // The loop ends with a fresh panel, so this call still draws. Only the next one, with the
    // marker in place, meets states already on the screen.
    ShowRelays(kWindow, {0, 0, 0, 0});
    int x = 0, y = 0;
    ScreenPoint(kWindow, 1.7, 6.5 - 1 - 1.45, x, y);
    host().Frame().Set(x, y, graph::Red);
    ShowRelays(kWindow, {0, 0, 0, 0});
    EXPECT_EQ(Pixel(x, y), graph::Red);
}

TEST_F(WidgetTest, MotorLampShowsTheMask) {
    Place(0.23, 0.056, 0.41, 0.49);
    DrawMotorPanel(kWindow, "   MOTORJI ");
    // Mask 4 is bit 2, the third lamp from the bottom.
    ShowMotors(kWindow, 4);
    EXPECT_EQ(Column(3), (std::vector<int>{Dark, Dark, Lit}));
    ShowMotors(kWindow, 0);
    EXPECT_EQ(Column(3), std::vector<int>(3, Dark));
}

TEST_F(WidgetTest, TrafficLightColours) {
    Place(0.32, 0.1, 0.64, 0.99);
    DrawTrafficLight(kWindow, "    SEMAFOR 1");
    // Bits 0, 1 and 2 are green, yellow and red from the bottom up, so 5 = 1 + 4 lights the two
    // outer lamps and leaves yellow dark.
    const struct {
        std::uint16_t lamps;
        std::vector<int> bottomToTop;
    } cases[] = {
        {0, {Dark, Dark, Dark}},
        {1, {graph::Green, Dark, Dark}},
        {2, {Dark, graph::Yellow, Dark}},
        {4, {Dark, Dark, graph::Red}},
        {5, {graph::Green, Dark, graph::Red}},
        {7, {graph::Green, graph::Yellow, graph::Red}},
    };
    // All cases run on one panel, so a lamp lit by one case must go dark in the next: mask 2 after
    // mask 1 has to put green out.
    for (const auto& c : cases) {
        ShowTrafficLight(kWindow, c.lamps);
        EXPECT_EQ(Column(3), c.bottomToTop) << c.lamps;
    }
}

TEST_F(WidgetTest, ShowKeepsColourAndFillSettings) {
    Place(0.23, 0.5, 0.41, 0.99);
    DrawInputPanel(kWindow, "VHODI 8X");
    graph::SetColor(graph::LightRed);
    graph::SetFillStyle(graph::HatchFill, graph::Brown);
    ShowInputs(kWindow, 0xFF);
    // The traffic light is drawn over the input panel here; only the graphics settings are read
    // afterwards, not the picture.
    ShowTrafficLight(kWindow, 7);
    EXPECT_EQ(graph::GetColor(), graph::LightRed);
    EXPECT_EQ(graph::GetFillSettings().pattern, graph::HatchFill);
    EXPECT_EQ(graph::GetFillSettings().color, graph::Brown);
}

class TextLineTest : public DisplayTest {
protected:
    static constexpr int kWindow = CardWindow::Comment;
    // ShowComment takes no window argument, so the window with the Comment number must be defined
    // before any test calls it.
    TextLineTest() { DefineWindow(kWindow, 0.505, 0.001, 0.99, 0.053); }
    std::vector<std::uint8_t> Pixels() {
        const WorldWindow& w = GetWorldWindow(kWindow);
        std::vector<std::uint8_t> pixels;
        // Both edges belong to the window, and the fixed row order lets two snapshots be compared
        // pixel by pixel.
        for (int y = w.PixTop; y <= w.PixBottom; ++y)
            for (int x = w.PixLeft; x <= w.PixRight; ++x) pixels.push_back(host().Frame().At(x, y));
        return pixels;
    }
};

TEST_F(TextLineTest, ShorterTextLeavesNoRemnant) {
    DrawTextPanel(kWindow, " ");
    ShowComment("KORAK 1");
    const std::vector<std::uint8_t> fresh = Pixels();
    ShowComment("DOLGO BESEDILO KOMENTARJA");
    // Without this check the test would also pass if ShowComment drew nothing after the first
    // text.
    ASSERT_NE(Pixels(), fresh);
    ShowComment("KORAK 1");
    EXPECT_EQ(Pixels(), fresh);
    EXPECT_EQ(graph::GetColor(), graph::LightGreen);
}

TEST_F(TextLineTest, PanelIsMagentaWithLightTopAndDarkBottom) {
    DrawTextPanel(kWindow, " ");
    const WorldWindow& w = GetWorldWindow(kWindow);
    EXPECT_EQ(Pixel((w.PixLeft + w.PixRight) / 2, w.PixTop), graph::White);
    EXPECT_EQ(Pixel((w.PixLeft + w.PixRight) / 2, w.PixBottom), graph::Black);
    // Three pixels in from the right edge at mid height lies clear of the borders, so it shows the
    // plain background.
    EXPECT_EQ(Pixel(w.PixRight - 3, (w.PixTop + w.PixBottom) / 2), graph::Magenta);
    EXPECT_EQ(graph::GetColor(), graph::Black);
}

// The monochrome adapter turns every colour into black or white.
class MonoTest : public testing_support::HeadlessTest {
protected:
    // The adapter variable has to be set before InitGraphics, which is where the choice of adapter
    // takes effect.
    MonoTest() {
        ::setenv("DRONVIK_ADAPTER", "hercmono", 1);
        display_testing::InstallDriverFiles("C:\\");
        InitDisplay();
        InitGraphics();
    }
    ~MonoTest() override {
        graph::CloseGraph();
        ::unsetenv("DRONVIK_ADAPTER");
    }
};

TEST_F(MonoTest, BrightColoursGoWhiteDarkOnesBlack) {
    ASSERT_TRUE(MonoDisplay());
    // Indexed by colour number: magenta (5) and yellow (14) give 0, while blue (1) and cyan (3)
    // give 15. The ColorOn results below follow from these entries.
    const int mono[16] = {0, 15, 15, 15, 15, 0, 15, 15, 0, 0, 15, 15, 15, 15, 0, 15};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ColorMap(i), mono[i]) << i;
    // Ink that would vanish on its background takes the other colour.
    EXPECT_EQ(ColorOn(graph::White, graph::Magenta), graph::White);
    // White and cyan both map to 15, so the ink flips to black; below, black and magenta both map
    // to 0, so it flips to white.
    EXPECT_EQ(ColorOn(graph::White, graph::Cyan), graph::Black);
    EXPECT_EQ(ColorOn(graph::Black, graph::Magenta), graph::White);
    // Yellow maps to 0 and blue to 15, which already differ, so the ink keeps its mapped black.
    EXPECT_EQ(ColorOn(graph::Yellow, graph::Blue), graph::Black);
}

TEST_F(MonoTest, ColourAdapterMapsEveryColourToItself) {
    ::unsetenv("DRONVIK_ADAPTER");
    // The fixture has already started graphics in monochrome, so it must be closed and started
    // again for the changed environment to count.
    graph::CloseGraph();
    InitGraphics();
    EXPECT_FALSE(MonoDisplay());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ColorMap(i), i);
    // In colour, ink equal to its background is left as it is; the flip belongs to monochrome
    // only.
    EXPECT_EQ(ColorOn(graph::White, graph::White), graph::White);
}

}  // namespace
