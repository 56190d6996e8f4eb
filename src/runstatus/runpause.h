#pragma once
// Pausing a running table from beside it (the card panel's buttons, the script's items).
// Paused, the run stands still with its clock, and nothing reaches the card; resumed, it
// goes on as if it had not stopped, only later. A key still stops it: a key pressed while
// it is paused resumes it and sends it to its end row at once, without the rest of the row.
#include <string>

namespace runner {

bool RunPaused();
// What the screen and the panel say while the run is paused: "PAVZA", or after a step
// "KORAK: VRSTICA N" with the row it ran; empty while it is not paused.
std::string PauseNotice();
// Each does nothing while no table runs.
void PauseRun();
void ResumeRun();
// Runs on to the end of the row in progress and pauses there, before the next row.
void StepRun();

// The runners call this at the end of every row they execute, and the next at the end of
// a run, so that no pause outlives it.
void AtRowEnd();
void EndRunPause();
// Whether a key ended a pause since this was last asked: the row in progress then ends at once.
bool TakeKeyThatEndedPause();

}  // namespace runner
