#pragma once
// Where everything sits on the card panel, in panel pixels: drawing and the mouse use the
// same places, so a click lands on what the student sees.
namespace cardpanel {

inline constexpr int kPanelWidth = 224;
inline constexpr int kLampRadius = 6;
// Text and rules keep 8 pixels off both edges; this is the last column they use.
inline constexpr int kContentRight = kPanelWidth - 1 - 8;

struct Point {
    int x = 0, y = 0;
};

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;

    int Right() const { return left + width - 1; }   // included
    int Bottom() const { return top + height - 1; }  // included
    Point Centre() const { return {left + width / 2, top + height / 2}; }
    bool Contains(int x, int y) const { return x >= left && x <= Right() && y >= top && y <= Bottom(); }
};

// Section headings ("VHODI", ...) are 8 pixels high at these tops.
inline constexpr int kInputsTop = 18, kAnalogTop = 70, kOutputsTop = 148, kRelaysTop = 218,
                     kMotorsTop = 260, kLightsTop = 292, kRunTop = 374;
inline constexpr int kDacLeft = 120;  // the D/A shares the traffic lights' band

Rect InputSwitch(int input);  // 1..8
Rect AdcSlider();             // the track: 0 V at its left edge, 12 V at its right
Rect SourceSelector();
Rect MinusButton();           // the time constant or period, one step down
Rect PlusButton();
Rect TimeRow();               // the buttons and the time between them
Point OutputLamp(int output);            // 1..12
Point RelayLamp(int relay);              // 1..4
Rect MotorCoil(int motor, int coil);     // motor 1..3, coil 0..3 (bit of the coil pattern)
Point TrafficLamp(int light, int lamp);  // light 1..2; lamp 0 red, 1 yellow, 2 green
Rect DacBar();
// The run's buttons, on its heading's line: Pavza (Nadaljuj while paused) and Korak.
Rect PauseButton();
Rect StepButton();
// Line `line` (0 first) of the run status: the rows around the running one, then what
// holds the row.
inline constexpr int kListedRowLines = 4;
int RunLine(int line);

}  // namespace cardpanel
