// What the panel's mouse actions do to the simulated card.
#include <gtest/gtest.h>

#include <limits>

#include "cardsim/sources.h"
#include "panel_fixture.h"

namespace cardpanel {
namespace {

using Source = cardsim::AnalogWiring::Source;

TEST_F(PanelTest, AClickOnASwitchTogglesExactlyThatInput) {
    for (int input = 1; input <= 8; ++input) {
        const Rect body = InputSwitch(input);
        for (const Point at : {body.Centre(), Point{body.left, body.top}, Point{body.Right(), body.Bottom()}}) {
            Click(at);
            EXPECT_EQ(card.Inputs(), 1u << (input - 1)) << "input " << input << " at " << at.x << "," << at.y;
            Click(at);
            EXPECT_EQ(card.Inputs(), 0) << "input " << input;
        }
    }
}

TEST_F(PanelTest, ClicksBesideTheSwitchesOrWithAnotherButtonToggleNothing) {
    const Rect first = InputSwitch(1), second = InputSwitch(2);
    Click({first.Right() + 1, first.Centre().y});   // the gap between two switches
    Click({second.left - 1, second.Centre().y});
    Click({first.Centre().x, first.top - 1});
    Click({first.Centre().x, first.Bottom() + 1});
    panel.MouseDown(first.Centre().x, first.Centre().y, platform::kMouseRight);
    EXPECT_EQ(card.Inputs(), 0);
}

TEST_F(PanelTest, TheWheelOnTheSliderMovesTheVoltsBySteps) {
    const Point slider = AdcSlider().Centre();
    struct Case {
        double from;
        int notches;
        double to;
    };
    const Case cases[] = {
        {0.0, 1, 0.05}, {5.0, -3, 4.85}, {6.0, 20, 7.0}, {0.0, -1, 0.0}, {11.98, 1, 12.0}, {0.0, 300, 12.0},
        {12.0, 1, 12.0}, {0.02, 0, 0.0},  // an off-grid voltage comes onto the 0.05 V grid
    };
    for (const Case& c : cases) {
        card.SetAnalogVolts(c.from);
        Wheel(slider, c.notches);
        EXPECT_NEAR(card.AnalogVolts(), c.to, 1e-9) << c.from << " V turned " << c.notches;
    }
}

TEST_F(PanelTest, TheSliderTakesOverFromAnotherSource) {
    card.SetAnalogVolts(3.0);
    Click(SourceSelector().Centre());  // the D/A, at 0 V
    Wheel(AdcSlider().Centre(), 2);
    EXPECT_EQ(card.Wiring().source, Source::Manual);
    EXPECT_NEAR(card.AnalogVolts(), 0.1, 1e-9);  // on from what the A/D saw

    const Rect track = AdcSlider();
    struct Case {
        int x;
        double volts;
    };
    for (const Case c : {Case{track.left, 0.0}, Case{track.Right(), 12.0}, Case{track.left + track.width / 2, 6.0},
                         Case{track.left + 1, 0.05}}) {
        Click({c.x, track.Centre().y});
        EXPECT_NEAR(card.AnalogVolts(), c.volts, 1e-9) << "x " << c.x;
    }
}

TEST_F(PanelTest, TheSelectorCyclesThroughTheSources) {
    const Source order[] = {Source::Dac, Source::Lag, Source::Sine, Source::Triangle, Source::Manual, Source::Dac};
    for (const Source expected : order) {
        Click(SourceSelector().Centre());
        EXPECT_EQ(card.Wiring().source, expected);
    }
    card.SetVoltageSource(std::make_unique<cardsim::ManualVoltage>(1.0));
    Click(SourceSelector().Centre());
    EXPECT_EQ(card.Wiring().source, Source::Manual);
}

TEST_F(PanelTest, PlusAndMinusStepTheTimeWithinItsRange) {
    struct Case {
        Source source;
        double from;
        Point at;
        int clicks;
        double to;
    };
    const Point plus = PlusButton().Centre(), minus = MinusButton().Centre();
    const Case cases[] = {
        {Source::Lag, 1.0, plus, 1, 1.5},      {Source::Lag, 1.0, minus, 2, 0.5},
        {Source::Lag, 7.0, plus, 3, 10.0},     {Source::Lag, 0.2, minus, 3, 0.1},
        {Source::Lag, 1.2, plus, 1, 1.5},      {Source::Lag, 1.2, minus, 1, 1.0},  // off the ladder
        {Source::Sine, 10.0, plus, 1, 15.0},   {Source::Triangle, 10.0, minus, 1, 7.0},
        {Source::Sine, 600.0, plus, 1, 600.0}, {Source::Triangle, 0.5, minus, 1, 0.5},
    };
    for (const Case& c : cases) {
        cardsim::AnalogWiring wiring;
        wiring.source = c.source;
        wiring.lagSeconds = wiring.periodSeconds = c.from;
        card.SetAnalogWiring(wiring);
        for (int i = 0; i < c.clicks; ++i) Click(c.at);
        const double seconds = c.source == Source::Lag ? card.Wiring().lagSeconds : card.Wiring().periodSeconds;
        EXPECT_DOUBLE_EQ(seconds, c.to) << c.from << " s, " << c.clicks << " clicks";
    }
}

TEST_F(PanelTest, TheWheelStepsTheTimeAndSourcesWithoutATimeIgnoreIt) {
    card.SetAnalogWiring({Source::Lag, 0.0, 1.0, 10.0});
    Wheel(TimeRow().Centre(), 2);
    EXPECT_DOUBLE_EQ(card.Wiring().lagSeconds, 2.0);
    Wheel(TimeRow().Centre(), std::numeric_limits<int>::min());
    EXPECT_DOUBLE_EQ(card.Wiring().lagSeconds, cardsim::kMinLagSeconds);

    const cardsim::AnalogWiring manual{Source::Manual, 4.0, 1.0, 10.0};
    card.SetAnalogWiring(manual);
    Click(PlusButton().Centre());
    Click(MinusButton().Centre());
    Wheel(TimeRow().Centre(), 1);
    EXPECT_EQ(card.Wiring(), manual);
}

}  // namespace
}  // namespace cardpanel
