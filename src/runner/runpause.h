#pragma once
// Pausing a running table from beside it (the card panel's buttons, the script's items).
// Paused, the run stands still with its clock, and nothing reaches the card; resumed, it
// goes on as if it had not stopped, only later. A key still stops it: the key resumes it,
// and the run sees the key as it would have.
namespace runner {

bool RunPaused();
// Each does nothing while no table runs.
void PauseRun();
void ResumeRun();
// Runs on to the start of the next row and pauses there.
void StepRun();

// The runners call this at the start of every row they execute, and the next at the end
// of a run, so that no pause outlives it.
void AtRowStart();
void EndRunPause();

}  // namespace runner
