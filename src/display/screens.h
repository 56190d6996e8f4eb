#pragma once
// The three process screens: each initialises the card, enters graphics mode, lays out its
// windows and draws every widget dark. The runner leaves graphics mode when its run ends.

namespace display {

void ShowGeneralScreen();
void ShowTrafficLightScreen();
void ShowMeasurementScreen();

}  // namespace display
