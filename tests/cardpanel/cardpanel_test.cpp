// What the panel's mouse actions do to the simulated card.
#include <gtest/gtest.h>

#include <limits>

#include "cardsim/sources.h"
#include "panel_fixture.h"

namespace cardpanel {
namespace {

using Source = cardsim::AnalogWiring::Source;

// Sends mouse presses, moves and wheel turns to the panel at places taken from the layout's
// rectangles, and checks the card's inputs, volts and wiring afterwards; nothing is drawn. Each
// test has its own card and panel, but inside a test the state carries over from one action to the
// next, so the order of the steps matters. A drag is a left press on the slider followed by moves
// that report the button as still held.
TEST_F(PanelTest, AClickOnASwitchTogglesExactlyThatInput) {
    for (int input = 1; input <= 8; ++input) {
        const Rect body = InputSwitch(input);
        // Right() and Bottom() are the last pixels inside the body: a click on them toggles the
        // input, and one pixel further, as the next test shows, does nothing.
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
    // A notch is 0.05 V and the result is held between 0 and 12 V: 5.0 V turned by -3 gives 4.85
    // V, while 11.98 V plus one notch would be 12.03 V and stops at 12.0 V.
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
    // Two notches from the 0 V of the D/A give 0.1 V. Had the slider gone on from its own earlier
    // 3.0 V, the result would be 3.1 V.
    Wheel(AdcSlider().Centre(), 2);
    EXPECT_EQ(card.Wiring().source, Source::Manual);
    EXPECT_NEAR(card.AnalogVolts(), 0.1, 1e-9);  // on from what the A/D saw

    const Rect track = AdcSlider();
    struct Case {
        int x;
        double volts;
    };
    // The 193 pixels of the track make 192 steps over 12 V, so a pixel is worth 0.0625 V. The
    // middle, 96 pixels in, is exactly 6 V, and the first pixel after the left end comes onto the
    // grid at 0.05 V.
    for (const Case c : {Case{track.left, 0.0}, Case{track.Right(), 12.0}, Case{track.left + track.width / 2, 6.0},
                         Case{track.left + 1, 0.05}}) {
        Click({c.x, track.Centre().y});
        EXPECT_NEAR(card.AnalogVolts(), c.volts, 1e-9) << "x " << c.x;
    }
}

TEST_F(PanelTest, ADragFromTheSliderFollowsTheMouseOnTheGridAndStopsAtTheEnds) {
    const Rect track = AdcSlider();
    const int y = track.Centre().y;
    struct Case {
        int toX, toY;
        double volts;
    };
    // One drag from the middle; the track is 193 pixels for 12 V.
    const Case moves[] = {
        {track.left + 48, y, 3.0},  {track.left + 49, y, 3.05},  // 3.0625 V onto the grid
        {track.left + 48, 0, 3.0},  {track.left + 96, 470, 6.0},  // off the track up and down
        {track.Right() + 300, y, 12.0}, {-40, y, 0.0},             // beyond the panel's edges
    };
    card.SetAnalogVolts(9.0);
    Click(track.Centre());
    for (const Case& move : moves) {
        panel.MouseMove(move.toX, move.toY, platform::kMouseLeft);
        EXPECT_NEAR(card.AnalogVolts(), move.volts, 1e-9) << "to " << move.toX << "," << move.toY;
    }
    // A move without the button ends the drag and sets nothing, and a later move with the button
    // held doesn't start it again; only a press does. The volts therefore stay at the 0.0 of the
    // last case instead of going to 6.0 or 9.0.
    panel.MouseMove(track.left + 96, y, 0);  // let go
    panel.MouseMove(track.left + 144, y, platform::kMouseLeft);
    EXPECT_NEAR(card.AnalogVolts(), 0.0, 1e-9);
}

TEST_F(PanelTest, ADragBegunOffTheSliderOrWithAnotherButtonLeavesTheVolts) {
    const Rect track = AdcSlider();
    card.SetAnalogVolts(4.0);
    Click(InputSwitch(1).Centre());
    panel.MouseMove(track.Right(), track.Centre().y, platform::kMouseLeft);
    EXPECT_EQ(card.Inputs(), 0x01);
    EXPECT_NEAR(card.AnalogVolts(), 4.0, 1e-9);
    Click(track.Centre());  // a drag that ends with a press elsewhere is over
    // This press ends the drag and also selects the D/A. If the drag lived on, or a right press
    // could start one, the moves below would put the source back to manual at 12 V.
    Click(SourceSelector().Centre());
    panel.MouseMove(track.Right(), track.Centre().y, platform::kMouseLeft);
    panel.MouseDown(track.left, track.Centre().y, platform::kMouseRight);
    panel.MouseMove(track.Right(), track.Centre().y, platform::kMouseRight);
    EXPECT_EQ(card.Wiring().source, Source::Dac);
    EXPECT_NEAR(card.AnalogVolts(), 0.0, 1e-9);  // the D/A's, untouched by the moves
}

TEST_F(PanelTest, TheSelectorCyclesThroughTheSources) {
    const Source order[] = {Source::Dac, Source::Lag, Source::Sine, Source::Triangle, Source::Manual, Source::Dac};
    for (const Source expected : order) {
        Click(SourceSelector().Centre());
        EXPECT_EQ(card.Wiring().source, expected);
    }
    // This source is given to the card directly and not through its wiring. The loop ended on the
    // D/A, from which an ordinary step would lead to the lag, yet the next click has to land on
    // manual.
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
    // A click goes to the next rung of a ladder of times, not by a fixed amount: the lag gets from
    // 1.0 s to 0.5 s in two clicks. Clicks past an end are ignored, so 7.0 s with three pluses
    // stops at 10.0 s. The ends depend on the source, as 10.0 s is the longest lag but a sine goes
    // on to 15.0 s.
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
    // The smallest int has no positive counterpart, so code that negated the notches would
    // overflow. The turn must simply end at the shortest lag.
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
