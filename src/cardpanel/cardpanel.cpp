/*
 * Paints the simulated card and the run status, and turns mouse actions into changes of the card's
 * wiring and inputs or into pause, resume and step requests. Draw captures a single PanelView,
 * hands it to one function per section and keeps it in drawn_. Changed captures another and
 * compares the two. The mouse handlers paint nothing: what they alter shows up as a difference in
 * the next captured view. Drawing and hit tests take their rectangles from the same layout
 * functions, so the two must go on using them together.
 */
#include "cardpanel/cardpanel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "cardpanel/controls.h"
#include "cardpanel/layout.h"
#include "cardpanel/painter.h"
#include "cardsim/sources.h"
#include "cardpanel/view.h"
#include "platform/cp852.h"
#include "platform/host.h"
#include "runstatus/runpause.h"
#include "runstatus/runstatus.h"

namespace cardpanel {
namespace {

using Source = cardsim::AnalogWiring::Source;

// The classic 16 colours by their names.
enum Colour : std::uint8_t {
    kBlack = 0, kBlue = 1, kGreen = 2, kRed = 4, kBrown = 6, kLightGrey = 7, kDarkGrey = 8,
    kLightGreen = 10, kLightCyan = 11, kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15,
};

// Two cells fewer than the panel's width holds, because lines start 8 pixels in and must keep off
// the right edge too.
constexpr int kMaxLineChars = kPanelWidth / kCharWidth - 2;
// The input condition's levels stand under the input numbers, two cells apart.
constexpr int kConditionLeft = 64;

// The format must take exactly one double. Text beyond 31 characters is cut, as snprintf keeps the
// last byte of the buffer for the terminator.
std::string Printed(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Number(int value) { return std::to_string(value); }

std::string_view SourceName(Source source) {
    switch (source) {
    case Source::Manual: return "ROČNO"_cp;
    case Source::Dac: return "D/A"_cp;
    case Source::Lag: return "D/A Z ZAKASNITVIJO"_cp;
    case Source::Sine: return "SINUS"_cp;
    case Source::Triangle: return "TRIKOTNIK"_cp;
    case Source::Other: break;
    }
    // Reached by Source::Other and by a value outside the list, so every source has some text to
    // show.
    return "DRUGO"_cp;
}

// A heading with a rule to the panel's right edge, like a group box.
void Heading(Painter& paint, int left, int right, int top, std::string_view title) {
    paint.Text(left, top, title, kYellow);
    // The byte count serves as the width in cells because code page 852 has one byte per
    // character; a UTF-8 title with Slovene letters would push the rule too far right.
    const int ruleLeft = left + static_cast<int>(title.size()) * kCharWidth + 4;
    paint.HorizontalLine(ruleLeft, right, top + 4, kDarkGrey);
}

void Lamp(Painter& paint, Point centre, bool lit, std::uint8_t litColour) {
    paint.Disc(centre, kLampRadius, lit ? litColour : kDarkGrey, kLightGrey);
}

void DrawInputs(Painter& paint, std::uint8_t inputs) {
    Heading(paint, 8, kContentRight, kInputsTop, "VHODI"_cp);
    for (int input = 1; input <= 8; ++input) {
        const Rect body = InputSwitch(input);
        // Input 1 is bit 0, so input 3 tests 0x04.
        const bool on = inputs & (1u << (input - 1));
        paint.Fill(body, kBlack);
        paint.Outline(body, kLightGrey);
        // The lever up and green is on; down and grey is off.
        const int leverHeight = body.height / 2 - 2;
        // Both positions leave two pixels to the body's edge. With a body 20 high at top 0 the
        // lever is 8 high and covers rows 2 to 9 when on, 10 to 17 when off.
        const int leverTop = on ? body.top + 2 : body.Bottom() - 1 - leverHeight;
        paint.Fill({body.left + 2, leverTop, body.width - 4, leverHeight}, on ? kLightGreen : kDarkGrey);
        paint.TextCentred(body.Centre().x, body.Bottom() + 3, Number(input), kLightGrey);
    }
}

void DrawAnalogInput(Painter& paint, const PanelView& view) {
    const double volts = view.adcCentivolts / 100.0;
    Heading(paint, 8, kContentRight - 64, kAnalogTop, "A/D"_cp);  // the volts follow on the right
    paint.TextRight(kContentRight, kAnalogTop, Printed("%5.2f V", volts), kWhite);

    const Rect track = AdcSlider();
    // Scaling by width - 1 puts full scale on the track's last column instead of one past it. On a
    // track 101 wide, 3 V of 12 gives 25.5, cut to column 25. SliderVolts is the inverse and has
    // to change along with this.
    const int knobX = track.left + static_cast<int>(volts / cardsim::kMaxVolts * (track.width - 1) + 0.5);
    const int middle = track.Centre().y;
    paint.Fill({track.left, middle - 2, track.width, 4}, kDarkGrey);
    paint.Fill({track.left, middle - 2, knobX - track.left + 1, 4}, kLightGreen);
    paint.Fill({knobX - 2, track.top, 5, track.height}, kWhite);
    paint.Text(track.left - 4, track.Bottom() + 3, "0", kLightGrey);
    paint.TextCentred(track.Centre().x, track.Bottom() + 3, "6", kLightGrey);
    paint.TextRight(track.Right() + 4, track.Bottom() + 3, "12", kLightGrey);

    const Rect selector = SourceSelector();
    paint.Outline(selector, kLightGrey);
    paint.TextCentred(selector.Centre().x, selector.top + 3, std::string("VIR: ") + std::string(SourceName(view.source)),
                      kWhite);
    // Sources without a time constant or period end here. The space stays black because Draw has
    // cleared the frame, and MouseDown ignores clicks there through HasTime.
    if (!view.timeDeciseconds) return;
    for (const auto& [button, sign] : {std::pair{MinusButton(), "-"}, std::pair{PlusButton(), "+"}}) {
        paint.Outline(button, kLightGrey);
        paint.TextCentred(button.Centre().x, button.top + 3, sign, kWhite);
    }
    // Only the lag has a time constant; for the other timed sources the number is a period. A
    // value of 35 prints as 3.5 s.
    const std::string time = std::string(view.source == Source::Lag ? "KONSTANTA" : "PERIODA") +
                             Printed(" %.1f s", *view.timeDeciseconds / 10.0);
    paint.TextCentred(TimeRow().Centre().x, TimeRow().top + 3, time, kLightCyan);
}

void DrawOutputs(Painter& paint, std::uint16_t outputs) {
    Heading(paint, 8, kContentRight, kOutputsTop, "IZHODI"_cp);
    for (int output = 1; output <= 12; ++output) {
        const Point centre = OutputLamp(output);
        // Output n is bit n - 1, so output 10 lights on 0x200.
        Lamp(paint, centre, outputs & (1u << (output - 1)), kLightRed);
        paint.TextCentred(centre.x, centre.y + kLampRadius + 3, Number(output), kLightGrey);
    }
}

void DrawRelays(Painter& paint, std::uint8_t relays) {
    Heading(paint, 8, kContentRight, kRelaysTop, "RELEJI"_cp);
    for (int relay = 1; relay <= 4; ++relay) {
        const Point centre = RelayLamp(relay);
        Lamp(paint, centre, relays & (1u << (relay - 1)), kYellow);
        paint.TextCentred(centre.x, centre.y + kLampRadius + 3, "R" + Number(relay), kLightGrey);
    }
}

void DrawMotors(Painter& paint, const std::array<std::uint8_t, 3>& motorCoils) {
    Heading(paint, 8, kContentRight, kMotorsTop, "MOTORJI"_cp);
    for (int motor = 1; motor <= 3; ++motor) {
        // The array starts at 0 for motor 1. Only the low four bits of each pattern are looked at:
        // 0x05 lights squares 0 and 2, and 0x00 leaves all four dark.
        const std::uint8_t coils = motorCoils[static_cast<std::size_t>(motor - 1)];
        const Rect first = MotorCoil(motor, 0);
        paint.Text(first.left - 20, first.top, "M" + Number(motor), kLightGrey);
        for (int coil = 0; coil < 4; ++coil) {
            const Rect square = MotorCoil(motor, coil);
            paint.Fill(square, coils & (1u << coil) ? kLightCyan : kDarkGrey);
            paint.Outline(square, kLightGrey);
        }
    }
}

// The lamps of the two traffic lights as wired: red to outputs 1 and 2, yellow to 5 and 6,
// green to 9 and 10; the lamps show the outputs whatever the table meant.
void DrawTrafficLights(Painter& paint, std::uint16_t outputs) {
    Heading(paint, 8, kDacLeft - 12, kLightsTop, "SEMAFOR"_cp);
    constexpr int kFirstOutput[3] = {1, 5, 9};
    constexpr std::uint8_t kLit[3] = {kLightRed, kYellow, kLightGreen}, kDark[3] = {kRed, kBrown, kGreen};
    for (int light = 1; light <= 2; ++light) {
        const Point top = TrafficLamp(light, 0), bottom = TrafficLamp(light, 2);
        const int margin = kLampRadius + 2;
        // The housing is measured from the lamp centres: 8 pixels beyond them on each side, plus 1
        // for the centre itself, makes it 17 wide. The lamps have a radius of 6, so they stay
        // clear of the outline.
        const Rect housing{top.x - margin, top.y - margin, 2 * margin + 1, bottom.y - top.y + 2 * margin + 1};
        paint.Fill(housing, kBlack);
        paint.Outline(housing, kDarkGrey);
        // Dark is a black glass with only a rim of its colour, so that no dark lamp passes
        // for a lit one; a lit lamp is its bright colour to a white rim.
        for (int lamp = 0; lamp < 3; ++lamp) {
            // The second light uses the output next to the first light's. Its green lamp is 9 + 2
            // - 1 = output 10, bit 9, which agrees with the lamp bits of WriteLights.
            const int output = kFirstOutput[lamp] + light - 1;
            const bool lit = outputs & (1u << (output - 1));
            paint.Disc(TrafficLamp(light, lamp), kLampRadius, lit ? kLit[lamp] : kBlack, lit ? kWhite : kDark[lamp]);
        }
        paint.TextCentred(top.x, bottom.y + margin + 4, "S" + Number(light), kLightGrey);
    }
}

void DrawDac(Painter& paint, const PanelView& view) {
    Heading(paint, kDacLeft, kContentRight, kLightsTop, "D/A"_cp);
    const double volts = view.dacCentivolts / 100.0;
    paint.Text(kDacLeft, kLightsTop + 14, Printed("%5.2f V", volts), kWhite);
    const Rect bar = DacBar();
    paint.Fill(bar, kBlack);
    // The bar is a length, not a position, so it scales by the full width: 6 V of 12 on a bar 80
    // wide fills 40 pixels. The outline comes afterwards so that the fill does not cover the
    // border.
    paint.Fill({bar.left, bar.top, static_cast<int>(volts / cardsim::kMaxVolts * bar.width + 0.5), bar.height},
               kLightMagenta);
    paint.Outline(bar, kLightGrey);
    paint.Text(kDacLeft, bar.Bottom() + 6, "BAJT " + Number(view.dacByte), kLightGrey);
}

// Each input of the row's test: its required level, green when the switch has it now.
void DrawInputCondition(Painter& paint, int top, const PanelView::InputTest& condition, std::uint8_t inputs) {
    paint.Text(8, top, "VHODI"_cp, kLightGrey);
    for (int input = 1; input <= 8; ++input) {
        const unsigned bit = 1u << (input - 1);
        const int x = kConditionLeft + (input - 1) * 2 * kCharWidth;
        // The care bits choose which inputs are tested and the mask bits give their levels. With
        // care 0x05 and mask 0x01, input 1 must be 1, input 3 must be 0 and the others show a
        // dash. Inputs of 0x05 then show input 1 green and input 3 red.
        if (!(condition.care & bit)) {
            paint.Text(x, top, "-", kDarkGrey);
            continue;
        }
        const bool wanted = condition.mask & bit;
        paint.Text(x, top, wanted ? "1" : "0", (inputs & bit) == (condition.mask & bit) ? kLightGreen : kLightRed);
    }
}

void DrawRunButtons(Painter& paint, bool paused) {
    const Rect pause = PauseButton(), step = StepButton();
    paint.Fill(pause, paused ? kBrown : kBlack);
    paint.Outline(pause, kLightGrey);
    // The label names what the next click will do, not the present state.
    paint.TextCentred(pause.Centre().x, pause.top + 3, paused ? "NADALJUJ" : "PAVZA", paused ? kYellow : kWhite);
    paint.Outline(step, kLightGrey);
    paint.TextCentred(step.Centre().x, step.top + 3, "KORAK", kWhite);
}

// The row before the running one, the running one on a bar, and the next ones.
void DrawListedRows(Painter& paint, const PanelView& view) {
    int line = 0;
    // The loop sets no limit of its own: the view must hold at most kListedRowLines rows, or the
    // extra ones would be painted over the conditions below.
    for (const runner::ListedRow& listed : view.rows) {
        const int y = RunLine(line++);
        const bool running = listed.row == view.row;
        if (running) paint.Fill({4, y - 1, kPanelWidth - 8, 10}, kBlue);
        paint.TextRight(8 + 5 * kCharWidth - 1, y, Number(listed.row), running ? kWhite : kLightGrey);
        // The row number is right-aligned in five cells and the sixth stays blank, which is why
        // the comment may use six characters fewer than a full line.
        paint.Text(8 + 6 * kCharWidth, y, std::string_view(listed.comment).substr(0, kMaxLineChars - 6),
                   running ? kWhite : kLightCyan);
    }
}

// What holds the row: its input test, its A/D window and the time it has left.
void DrawConditions(Painter& paint, int first, const PanelView& view) {
    // Each condition has its fixed line, counted from `first`: input numbers, levels, A/D window,
    // time left. A condition that is absent does not move the others, so the text keeps its place
    // from row to row.
    if (view.inputTest) {
        paint.Text(kConditionLeft, RunLine(first), "1 2 3 4 5 6 7 8", kDarkGrey);
        DrawInputCondition(paint, RunLine(first + 1), *view.inputTest, view.inputs);
    } else {
        paint.Text(8, RunLine(first + 1), "VHODI BREZ POGOJA"_cp, kLightGrey);
    }
    if (const auto& window = view.analogTest) {
        // Both limits belong to the window: with 200 to 300 hundredths of a volt, a reading of 300
        // is green and 301 is red.
        const bool inside = window->readingCentivolts >= window->lowCentivolts &&
                            window->readingCentivolts <= window->highCentivolts;
        paint.Text(8, RunLine(first + 2),
                   "A/D" + Printed(" %.2f", window->lowCentivolts / 100.0) +
                       Printed("-%.2f V", window->highCentivolts / 100.0),
                   kLightGrey);
        paint.TextRight(kContentRight, RunLine(first + 2), Printed("%.2f V", window->readingCentivolts / 100.0),
                        inside ? kLightGreen : kLightRed);
    } else {
        paint.Text(8, RunLine(first + 2), "A/D BREZ POGOJA"_cp, kLightGrey);
    }
    if (view.decisecondsLeft)
        paint.Text(8, RunLine(first + 3), std::string("ČAS: ŠE"_cp) + Printed(" %.1f s", *view.decisecondsLeft / 10.0),
                   kYellow);
}

// An erroneous row's causes, as many as there are lines before `end`.
void DrawRowError(Painter& paint, int first, int end, const std::vector<std::string>& causes) {
    for (std::size_t i = 0; i < causes.size() && first + static_cast<int>(i) < end; ++i)
        paint.Text(8, RunLine(first + static_cast<int>(i)), std::string_view(causes[i]).substr(0, kMaxLineChars),
                   kLightRed);
}

void DrawRunStatus(Painter& paint, const PanelView& view) {
    if (!view.running) {
        Heading(paint, 8, kContentRight, kRunTop, "IZVAJANJE"_cp);
        paint.Text(8, RunLine(0), "TABELA NE TEČE"_cp, kLightGrey);
        return;
    }
    // The rule stops short of the pause button, which shares the heading's line; the heading of an
    // idle panel runs to the edge because no buttons are drawn then.
    Heading(paint, 8, PauseButton().left - 4, kRunTop, "IZVAJANJE"_cp);
    // A pause is recognised here by its notice: a non-empty text means that the run is standing
    // still.
    DrawRunButtons(paint, !view.pauseNotice.empty());
    DrawListedRows(paint, view);
    constexpr int kHold = kListedRowLines;  // the first line of what holds the row
    constexpr int kNotice = kHold + 4;          // the last line: what the run waits for
    // The causes take the same four lines as the conditions, so only one of the two can be shown.
    if (!view.rowErrorCauses.empty()) {
        DrawRowError(paint, kHold, kNotice, view.rowErrorCauses);
    } else {
        DrawConditions(paint, kHold, view);
    }
    // A stopping run cannot stand still: its key ends every pause at once.
    if (view.stopping) paint.Text(8, RunLine(kNotice), "USTAVITEV PO TEJ VRSTICI", kLightRed);
    else if (!view.pauseNotice.empty()) paint.Text(8, RunLine(kNotice), view.pauseNotice, kYellow);
    else if (!view.rowErrorCauses.empty()) paint.Text(8, RunLine(kNotice), runner::kRowErrorKey, kYellow);
}

// The volts at column `x` of the slider's track, on or beyond it.
double SliderVolts(int x) {
    const Rect track = AdcSlider();
    // On a track 101 wide, 25 columns from the left give 3 V. Columns left of the track give
    // negative volts and those right of it more than full scale; SetManualVolts brings them back
    // into range.
    return (x - track.left) * cardsim::kMaxVolts / (track.width - 1);
}

}  // namespace

int CardPanel::Width() const { return kPanelWidth; }

namespace {

PanelView PanelViewNow(const cardsim::SimulatedCard& card) {
    return CapturePanelView(card, runner::CurrentRunStatus(), runner::RowsAroundRunningRow(), runner::PauseNotice());
}

}  // namespace

// Before the first Draw there is nothing to compare with, so the panel counts as changed.
bool CardPanel::Changed() const { return !drawn_ || !(*drawn_ == PanelViewNow(card_)); }

void CardPanel::Draw(platform::FrameBuffer& frame) {
    const PanelView view = PanelViewNow(card_);
    // The whole frame is cleared first, since several sections leave parts undrawn and depend on a
    // black background.
    frame.Fill(kBlack);
    Painter paint(frame);
    paint.Fill({0, 0, kPanelWidth, 13}, kBlue);
    paint.TextCentred(kPanelWidth / 2, 3, "SIMULIRANA KARTICA"_cp, kWhite);
    DrawInputs(paint, view.inputs);
    DrawAnalogInput(paint, view);
    DrawOutputs(paint, view.outputs);
    DrawRelays(paint, view.relays);
    DrawMotors(paint, view.motorCoils);
    DrawTrafficLights(paint, view.outputs);
    DrawDac(paint, view);
    DrawRunStatus(paint, view);
    // Keeps the view that was painted, not a new capture; a change that came during drawing would
    // otherwise be taken as already shown.
    drawn_ = view;
}

void CardPanel::MouseDown(int x, int y, std::uint8_t buttons) {
    // Any new press ends a drag, also one with another button; only a left press on the slider
    // starts it again below.
    draggingSlider_ = false;
    if (!(buttons & platform::kMouseLeft)) return;
    for (int input = 1; input <= 8; ++input)
        if (InputSwitch(input).Contains(x, y)) return ToggleInput(card_, input);
    if (AdcSlider().Contains(x, y)) {
        // The press itself already sets the voltage, so a click without movement works too.
        draggingSlider_ = true;
        return SetManualVolts(card_, SliderVolts(x));
    }
    if (SourceSelector().Contains(x, y)) return NextSource(card_);
    // The run buttons exist only while a table runs. At other times their area is plain
    // background, and a click there must not reach the runner.
    if (runner::CurrentRunStatus().running) {
        if (PauseButton().Contains(x, y)) return runner::RunPaused() ? runner::ResumeRun() : runner::PauseRun();
        if (StepButton().Contains(x, y)) return runner::StepRun();
    }
    if (!HasTime(card_.Wiring())) return;
    if (MinusButton().Contains(x, y)) StepTime(card_, -1);
    else if (PlusButton().Contains(x, y)) StepTime(card_, +1);
}

void CardPanel::MouseWheel(int x, int y, int delta) {
    // Turning starts from the voltage the A/D sees now, so two notches up from 3.00 V give 3.10 V
    // set by hand, whatever the source was.
    if (AdcSlider().Contains(x, y)) TurnManualVolts(card_, delta);
    else if (TimeRow().Contains(x, y) && HasTime(card_.Wiring())) StepTime(card_, delta);
}

void CardPanel::MouseMove(int x, int /*y*/, std::uint8_t buttons) {
    // Only the drag's own button keeps it going; its release ends it.
    if (!(buttons & platform::kMouseLeft)) draggingSlider_ = false;
    // Only x counts, so the mouse may leave the slider upwards or downwards without ending the
    // drag.
    if (draggingSlider_) SetManualVolts(card_, SliderVolts(x));
}

}  // namespace cardpanel
