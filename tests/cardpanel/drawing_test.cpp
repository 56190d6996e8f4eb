// What the panel shows, probed at the places its layout computes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cardpanel/controls.h"
#include "cardpanel/painter.h"
#include "panel_fixture.h"
#include "platform/cp852.h"
#include "platform/png.h"
#include "runstatus/runstatus.h"

namespace cardpanel {
namespace {

// Palette indices as the frame buffer holds them. Lit lamps differ in colour by kind, while the
// unlit ones of these three kinds share one grey.
constexpr std::uint8_t kDark = 8, kLitOutput = 12, kLitRelay = 14, kLitCoil = 11;

// Output n is bit n - 1 of 0x240 for 1 to 8, and bit n - 9 of 0x241 from 9 on. So 0x04 means
// output 3 on the first port and output 11 on the second. SetModes has to come first, or the
// writes light nothing.
TEST_F(PanelTest, OutputLampsShowTheLatchedPorts) {
    SetModes();
    card.Out(0x240, 0x04);  // output 3
    card.Out(0x241, 0x04);  // output 11
    for (int output = 1; output <= 12; ++output) {
        const bool lit = output == 3 || output == 11;
        EXPECT_EQ(PixelAt(OutputLamp(output)), lit ? kLitOutput : kDark) << "output " << output;
    }
    card.Out(0x243, 0x80);  // a mode word clears the latches
    EXPECT_EQ(PixelAt(OutputLamp(3)), kDark);
}

// SetModes is left out on purpose here: the writes set each bit of both ports, so a lamp that
// looked only at the written byte would light.
TEST_F(PanelTest, NothingLightsBeforeTheModeWords) {
    card.Out(0x240, 0xFF);
    card.Out(0x242, 0xFF);
    for (int output = 1; output <= 12; ++output) EXPECT_EQ(PixelAt(OutputLamp(output)), kDark);
    for (int relay = 1; relay <= 4; ++relay) EXPECT_EQ(PixelAt(RelayLamp(relay)), kDark);
}

TEST_F(PanelTest, RelaysAndMotorCoilsShowTheirBits) {
    SetModes();
    card.Out(0x242, 0x1B);  // relay 1, with the bits the driver always sets
    // 0x95 is 1001 0101 in binary. The low four bits are motor 1's coils 0 to 3 and the high four
    // are motor 2's, so motor 3 stays dark.
    card.Out(0x240, 0x95);  // motor 1 coils 0 and 2, motor 2 coils 0 and 3
    const platform::FrameBuffer& drawn = Drawn();
    for (int relay = 1; relay <= 4; ++relay)
        EXPECT_EQ(drawn.At(RelayLamp(relay).x, RelayLamp(relay).y), relay == 1 ? kLitRelay : kDark) << relay;
    const bool coilOn[3][4] = {{true, false, true, false}, {true, false, false, true}, {false, false, false, false}};
    for (int motor = 1; motor <= 3; ++motor)
        for (int coil = 0; coil < 4; ++coil) {
            const Point centre = MotorCoil(motor, coil).Centre();
            EXPECT_EQ(drawn.At(centre.x, centre.y), coilOn[motor - 1][coil] ? kLitCoil : kDark)
                << "motor " << motor << " coil " << coil;
        }
}

TEST_F(PanelTest, TrafficLampsFollowTheirOutputs) {
    SetModes();
    // A table that meant light 1 red and light 2 green but switched output 5 instead of 1.
    card.Out(0x240, 0x10);
    // 0x10 on 0x240 is output 5 and 0x02 on 0x241 is output 10. Together they light the yellow of
    // light 1 and the green of light 2, which is what the table below expects.
    card.Out(0x241, 0x02);
    // Lit: the bright colour to a white rim; dark: black glass, only its rim in a dim shade.
    const std::uint8_t lit[3] = {12, 14, 10}, dim[3] = {4, 6, 2};
    const bool on[2][3] = {{false, true, false}, {false, false, true}};
    const platform::FrameBuffer& drawn = Drawn();
    for (int light = 1; light <= 2; ++light)
        for (int lamp = 0; lamp < 3; ++lamp) {
            const Point centre = TrafficLamp(light, lamp);
            const bool isOn = on[light - 1][lamp];
            // The second probe, two pixels inside the rim, shows that the fill reaches out to the
            // edge and isn't just a dot at the centre.
            for (const Point inside : {centre, Point{centre.x + kLampRadius - 2, centre.y}})
                EXPECT_EQ(drawn.At(inside.x, inside.y), isOn ? lit[lamp] : 0) << "light " << light << " lamp " << lamp;
            EXPECT_EQ(drawn.At(centre.x + kLampRadius, centre.y), isOn ? 15 : dim[lamp])
                << "rim of light " << light << " lamp " << lamp;
        }
}

TEST_F(PanelTest, SwitchLeverIsUpWhenOn) {
    card.SetInputs(0x04);
    const platform::FrameBuffer& drawn = Drawn();
    for (int input = 1; input <= 8; ++input) {
        const Rect body = InputSwitch(input);
        const bool on = input == 3;
        // The lever fills one end of the body and leaves the other black. Input 3 is bit 2, so
        // 0x04 raises only its lever: bright at the top when on, grey at the bottom when off.
        EXPECT_EQ(drawn.At(body.Centre().x, body.top + 4), on ? 10 : 0) << input;
        EXPECT_EQ(drawn.At(body.Centre().x, body.Bottom() - 3), on ? 0 : kDark) << input;
    }
}

TEST_F(PanelTest, DrawingTouchesNeitherTheCardNorTheScreen) {
    SetModes();
    // A lagging source makes the reading depend on time, so a drawing that moved the card's state
    // along would alter it. The trace is cleared after the set-up writes, so that any access left
    // in it comes from the reading or the drawing.
    card.SetAnalogWiring({cardsim::AnalogWiring::Source::Lag, 0.0, 2.0, 10.0});
    card.Out(0x251, 200);
    card.ClearTrace();
    host().Frame().Fill(5);
    host().Advance(700);
    const double reading = card.AnalogVolts();
    Drawn();
    EXPECT_TRUE(card.Trace().empty());
    EXPECT_DOUBLE_EQ(card.AnalogVolts(), reading);
    // ASSERT stops at the first changed pixel instead of reporting a failure for each one on the
    // screen.
    for (const std::uint8_t pixel : host().Frame().Pixels()) ASSERT_EQ(pixel, 5);
}

TEST_F(PanelTest, SliderKnobSitsAtTheVolts) {
    const Rect track = AdcSlider();
    for (const double volts : {0.0, 3.0, 12.0}) {
        card.SetAnalogVolts(volts);
        // 0 to 12 V spreads over width - 1 steps, so 12 V falls on the last column and not one
        // past it. Adding 0.5 rounds to the nearest column: on a track 101 columns wide, 3 V would
        // sit 25 to the right of the left edge.
        const int knobX = track.left + static_cast<int>(volts / 12.0 * (track.width - 1) + 0.5);
        EXPECT_EQ(PixelAt({knobX, track.top}), 15) << volts << " V";
        EXPECT_EQ(PixelAt({knobX + 4, track.top}), 0) << volts << " V";
    }
    card.SetAnalogVolts(7.25);
    Drawn();
    // kContentRight is the last column in use, so the seven cells start at one past it less their
    // width. The leading space keeps the reading right-aligned.
    EXPECT_EQ(TextAt(kContentRight + 1 - 7 * kCharWidth, kAnalogTop, 7), " 7.25 V");
}

TEST_F(PanelTest, DacBarFillsToTheVoltsAndNothingBesideIt) {
    SetModes();
    const Rect bar = DacBar();
    const int y = bar.Centre().y;
    struct Case {
        std::uint8_t byte;
        int litColumns;  // from the bar's left edge, which its frame covers
    };
    for (const Case c : {Case{0, 0}, Case{128, 48}, Case{255, bar.width}}) {
        card.Out(0x251, c.byte);
        EXPECT_EQ(PixelAt({bar.left - 1, y}), 0) << "byte " << int{c.byte};
        // Checks just inside the end of the fill: for byte 128 that is column 46 of the lit 0 to
        // 47. For byte 255 it is column width - 2, as the last column belongs to the frame.
        if (c.litColumns > 1) {
            EXPECT_EQ(PixelAt({bar.left + c.litColumns - 2, y}), 13) << "byte " << int{c.byte};
        }
        // The first column after the fill must be black: column 48 for byte 128. For byte 0 the
        // probe moves to column 1, since the frame covers column 0, and a full bar has no such
        // column to probe.
        if (c.litColumns < bar.width - 1) {
            EXPECT_EQ(PixelAt({bar.left + std::max(c.litColumns, 1), y}), 0) << "byte " << int{c.byte};
        }
    }
}

class RunStatusTest : public PanelTest {
protected:
    // The run status belongs to the runner, not to the fixture, so it would outlast the test.
    // Ending it in the destructor also covers a test that an ASSERT cuts short.
    ~RunStatusTest() override { runner::EndRunStatus(); }
    std::string Line(int line) { return TextAt(8, RunLine(line), 24); }
    // The colour of input k's required level on the condition line.
    std::uint8_t ConditionColour(int input) { return TextColourAt(64 + (input - 1) * 16, RunLine(kConditionLine)); }
    // These lines sit at fixed places under the list of rows, however many rows are listed. The
    // line straight after the list, kListedRowLines itself, is where the first cause of a row
    // error goes.
    static constexpr int kConditionLine = kListedRowLines + 1, kAnalogLine = kListedRowLines + 2,
                         kTimeLine = kListedRowLines + 3, kStopLine = kListedRowLines + 4;
};

TEST_F(RunStatusTest, IdleSaysNoTableRuns) {
    // The text is 14 characters and the ten spaces fill up the 24 that Line reads, so leftovers
    // behind it would fail too. The counts work because _cp gives one byte for each character.
    Drawn();
    EXPECT_EQ(Line(0), std::string("TABELA NE TEČE"_cp) + std::string(10, ' '));
}

TEST_F(RunStatusTest, ShowsTheRowAndItsInputConditionAgainstTheSwitches) {
    runner::BeginRunStatus();
    runner::SetStatusRow(12, "ČAKAM NA TIPKO"_cp);
    // The first byte holds the wanted levels and the second says which inputs count: 0x83 picks 1,
    // 2 and 8, and 0x01 wants only the first of them on. The others show as dashes.
    runner::SetStatusInputCondition(0x01, 0x83);  // input 1 on, inputs 2 and 8 off
    card.SetInputs(0x01);
    Drawn();
    EXPECT_EQ(TextAt(8, RunLine(0), 20), "   12 ČAKAM NA TIPKO"_cp);
    EXPECT_EQ(TextAt(64, RunLine(kConditionLine), 15), "1 0 - - - - - 0");
    for (const int input : {1, 2, 8}) EXPECT_EQ(ConditionColour(input), 10) << input;

    // Inverts just the three tested inputs, so each of them now misses its level and turns from
    // green to red.
    card.SetInputs(0x82);
    Drawn();
    for (const int input : {1, 2, 8}) EXPECT_EQ(ConditionColour(input), 12) << input;
}

TEST_F(RunStatusTest, ShowsTheAnalogWindowAndTheTimeLeft) {
    runner::BeginRunStatus();
    runner::SetStatusRow(3, "MERITEV"_cp);
    runner::SetStatusAnalogWindow(2.0, 4.0, 4.5);
    // The PC's timer ticks about 18.2 times a second, so 91 ticks are 5.0 s.
    runner::SetStatusTicksLeft(91);
    Drawn();
    EXPECT_EQ(TextAt(8, RunLine(kConditionLine), 17), "VHODI BREZ POGOJA"_cp);
    EXPECT_EQ(TextAt(8, RunLine(kAnalogLine), 26), "A/D 2.00-4.00 V     4.50 V");
    // Red because the reading of 4.5 V lies above the window's upper limit of 4.0 V.
    EXPECT_EQ(TextColourAt(kContentRight - 5 * kCharWidth, RunLine(kAnalogLine)), 12);
    EXPECT_EQ(TextAt(8, RunLine(kTimeLine), 13), "ČAS: ŠE 5.0 s"_cp);

    EXPECT_EQ(Line(kStopLine), std::string(24, ' '));
    runner::SetStatusStopping();  // a key: the run stops after this row
    Drawn();
    EXPECT_EQ(Line(kStopLine), "USTAVITEV PO TEJ VRSTICI");
    EXPECT_EQ(TextColourAt(8, RunLine(kStopLine)), 12);

    runner::SetStatusRow(4, "NAPREJ"_cp);  // a new row clears what held the last one
    Drawn();
    EXPECT_EQ(TextAt(8, RunLine(kAnalogLine), 15), "A/D BREZ POGOJA"_cp);
    EXPECT_EQ(TextAt(8, RunLine(kTimeLine), 13), std::string(13, ' '));
    EXPECT_EQ(Line(kStopLine), "USTAVITEV PO TEJ VRSTICI") << "on to the end row";
}

// While an erroneous row waits for its key, its causes stand where its conditions would,
// with what the key does under them; the next row takes them away.
TEST_F(RunStatusTest, ShowsARowErrorsCausesAndTheKeyThatGoesOn) {
    runner::BeginRunStatus();
    runner::SetStatusRow(2, "NAPAKA"_cp);
    // A condition is set before the error, so the test can tell that the causes take its place,
    // and that the next row drops it for good: the line then says there is no condition.
    runner::SetStatusInputCondition(0x01, 0x01);
    runner::SetStatusRowError({"NAPAKA IZ 2:  10", "NAPAKA RELE4:  11"});
    Drawn();
    EXPECT_EQ(TextAt(8, RunLine(kListedRowLines), 16), "NAPAKA IZ 2:  10");
    EXPECT_EQ(TextColourAt(8, RunLine(kListedRowLines)), 12);
    EXPECT_EQ(TextAt(8, RunLine(kListedRowLines + 1), 17), "NAPAKA RELE4:  11");
    EXPECT_EQ(TextAt(8, RunLine(kStopLine), 23), "PRITISNI TIPKO ZA KONEC");

    runner::SetStatusRow(3, "KONEC"_cp);
    Drawn();
    EXPECT_EQ(TextAt(8, RunLine(kConditionLine), 17), "VHODI BREZ POGOJA"_cp);
    EXPECT_EQ(Line(kStopLine), std::string(24, ' '));
}

TEST_F(RunStatusTest, ListsTheRowBeforeTheRunningOneOnABarAndTheNextTwo) {
    const char* const comments[] = {"PRVA", "#UTRIP", "KONEC", "#UTRIP", "LUC"};
    // Counts calls to the reader, to show that drawing the same row again doesn't go back to it.
    int reads = 0;
    runner::BeginRunStatus();
    runner::SetStatusRowReader([&](int row) -> std::optional<std::string> {
        ++reads;
        // Rows outside 1 to 5 give no value. The panel meets this at both ends of the table:
        // before row 1 and after row 5.
        if (row < 1 || row > 5) return std::nullopt;
        return comments[row - 1];
    });
    struct Case {
        int row;
        const char* shown;  // the comment the run shows for it
        std::vector<std::string> lines;
        int bar;  // the running row's line
    };
    // Row 4 runs under a comment other than the reader's: the running row shows the one it was
    // given, and its neighbours show the reader's, so row 4 is #UTRIP again once row 5 runs. Row 1
    // has nothing before it, which puts the bar on the first line.
    const Case cases[] = {
        {1, "PRVA", {"    1 PRVA", "    2 #UTRIP", "    3 KONEC"}, 0},
        {4, "PODPROGRAM", {"    3 KONEC", "    4 PODPROGRAM", "    5 LUC"}, 1},
        {5, "LUC", {"    4 #UTRIP", "    5 LUC"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        runner::SetStatusRow(c.row, c.shown);
        Drawn();
        // The first drawing after a new row may read its neighbours; only the second has to do
        // without.
        reads = 0;
        Drawn();
        EXPECT_EQ(reads, 0) << "the file is read once a row";
        for (int line = 0; line < kListedRowLines; ++line) {
            const std::string expected = line < static_cast<int>(c.lines.size()) ? c.lines[static_cast<std::size_t>(line)] : "";
            // Padding to 16 cells catches remains of a longer row drawn before. An expected line
            // may not exceed 16 characters, or the unsigned subtraction wraps round; the
            // PODPROGRAM line is exactly 16.
            EXPECT_EQ(TextAt(8, RunLine(line), 16), expected + std::string(16 - expected.size(), ' ')) << line;
            // Probes at x 5, left of the text that starts at x 8, so that no letter can hide the
            // bar's colour.
            EXPECT_EQ(PixelAt({5, RunLine(line)}), line == c.bar ? 1 : 0) << line;
        }
    }
}

// The host draws the panel only when it would look different: every change a student
// can see makes it due, and nothing else does.
TEST_F(RunStatusTest, IsDueForDrawingExactlyWhenWhatItShowsChanges) {
    SetModes();
    runner::BeginRunStatus();
    runner::SetStatusRow(1, "PRVA"_cp);
    runner::SetStatusTicksLeft(90);  // 4.9 s shown
    card.SetAnalogVolts(5.0);
    EXPECT_TRUE(panel.Changed()) << "never drawn";
    struct Case {
        const char* what;
        std::function<void()> change;
        bool shows;
    };
    // The order matters, as each change builds on the ones before it. 5.0104 V still reads 5.01
    // after the previous step, and the repeated input test must follow the first. The tick steps
    // come before the new row, which clears the time: 90 and 89 ticks both round to 4.9 s, 88 to
    // 4.8 s.
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"an input switch", [&] { card.SetInputs(0x04); }, true},
        {"an output latch", [&] { card.Out(0x240, 0x01); }, true},
        {"a relay", [&] { card.Out(0x242, 0x1B); }, true},
        {"the A/D by a hundredth", [&] { card.SetAnalogVolts(5.01); }, true},
        {"the A/D by less than is shown", [&] { card.SetAnalogVolts(5.0104); }, false},
        {"the A/D source", [&] { NextSource(card); }, true},
        {"the D/A", [&] { card.Out(0x251, 0x80); }, true},
        {"a tick that keeps the shown tenth", [] { runner::SetStatusTicksLeft(89); }, false},
        {"a tick that changes it", [] { runner::SetStatusTicksLeft(88); }, true},
        {"the row", [] { runner::SetStatusRow(2, "DRUGA"_cp); }, true},
        {"the row's input test", [] { runner::SetStatusInputCondition(0x01, 0x01); }, true},
        {"the same test again", [] { runner::SetStatusInputCondition(0x01, 0x01); }, false},
        {"a stop on its way", [] { runner::SetStatusStopping(); }, true},
        {"the end of the run", [] { runner::EndRunStatus(); }, true},
    };
    for (const Case& c : cases) {
        Drawn();
        // ASSERT, because a change still due from the step before would be taken for the effect of
        // this one.
        ASSERT_FALSE(panel.Changed()) << "after drawing, before " << c.what;
        c.change();
        EXPECT_EQ(panel.Changed(), c.shows) << c.what;
    }
}

TEST_F(PanelTest, PanelItemsOfTheScriptReachThePanel) {
    auto at = [](Point p) { return " " + std::to_string(p.x) + " " + std::to_string(p.y); };
    const std::string shot = (driveC() / "panel.png").string();
    // The selector steps on by one source a click, from manual to the D/A and then to the lag. The
    // plus button has to come while the lag is selected, since it is the lag time that it then
    // changes.
    const std::string text = "panel-click" + at(InputSwitch(2).Centre()) + "\n" +
                             "panel-click" + at(SourceSelector().Centre()) + "\n" +  // the D/A
                             "panel-click 1 1\n" +                                    // the title: nothing
                             "panel-click" + at(SourceSelector().Centre()) + "\n" +  // the lag
                             "panel-click" + at(PlusButton().Centre()) + "\n" +
                             "panel-drag" + at(AdcSlider().Centre()) + " 4000 0\n" +  // past the end: 12 V
                             "panel-wheel" + at(AdcSlider().Centre()) + " -3\n" +
                             "panel-shot " + shot + "\n";
    std::string error;
    auto script = platform::ParseScript(text, &error);
    ASSERT_TRUE(script) << error;
    // The panel has to be attached before the script runs, for its items to reach it, and is
    // detached again below so that the host doesn't keep a pointer to the fixture's panel.
    host().SetSidePanel(&panel);
    host().SetScript(std::move(*script));
    while (!host().ScriptDone()) host().EventPending();
    host().SetSidePanel(nullptr);
    EXPECT_EQ(host().ScriptError(), "");
    // Switch 2 is bit 1, turned on by the one click.
    EXPECT_EQ(card.Inputs(), 0x02);
    EXPECT_DOUBLE_EQ(card.Wiring().lagSeconds, 1.5);
    EXPECT_EQ(card.Wiring().source, cardsim::AnalogWiring::Source::Manual);  // the drag took over
    // The drag stops at 12 V, and three wheel steps down take 0.05 V each: 12 - 0.15 = 11.85.
    EXPECT_NEAR(card.AnalogVolts(), 11.85, 1e-9);

    // The shot is the script's last item, so nothing has changed since and a fresh drawing must
    // match it pixel for pixel. The sizes are asserted first, as the pixel lists mean little if
    // those differ.
    const platform::RgbImage image = platform::ReadPng(shot);
    ASSERT_EQ(image.width, kPanelWidth);
    ASSERT_EQ(image.height, platform::SidePanel::kHeight);
    EXPECT_EQ(image.pixels, platform::ImageOf(Drawn()).pixels);
}

}  // namespace
}  // namespace cardpanel
