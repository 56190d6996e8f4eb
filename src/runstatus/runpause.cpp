/*
 * Pauses a running table through the host and remembers between calls whether to stop at the next
 * row end and whether a step made the last pause. StepRun only arms a flag and lets the run go on;
 * AtRowEnd spends it and holds the run there.
 */
#include "runstatus/runpause.h"

#include "platform/host.h"
#include "runstatus/runstatus.h"

namespace runner {
namespace {

bool pauseAtRowEnd = false;
bool pausedByStep = false;

bool Running() { return CurrentRunStatus().running; }

}  // namespace

bool RunPaused() { return Running() && platform::TheHost().ProgramPaused(); }

std::string PauseNotice() {
    if (!RunPaused()) return {};
    if (!pausedByStep) return "PAVZA";
    return "KORAK: VRSTICA " + std::to_string(CurrentRunStatus().row);
}

void PauseRun() {
    if (!Running()) return;
    pausedByStep = false;
    platform::TheHost().PauseProgram();
}

void ResumeRun() {
    // A step not yet spent would pause the resumed run again at its next row end.
    pauseAtRowEnd = false;
    platform::TheHost().ResumeProgram();
}

void StepRun() {
    if (!Running()) return;
    pauseAtRowEnd = true;
    platform::TheHost().ResumeProgram();
}

void AtRowEnd() {
    if (!pauseAtRowEnd) return;
    pauseAtRowEnd = false;
    platform::Host& host = platform::TheHost();
    // A key waiting for the run stops it; a pause now would only delay that.
    if (host.EventPending() && host.KeyPressed()) return;
    pausedByStep = true;
    host.PauseProgram();
    host.HoldWhilePaused();
}

void EndRunPause() {
    pauseAtRowEnd = false;
    pausedByStep = false;
    platform::TheHost().ResumeProgram();
    // The result is thrown away: a key mark left over would end a row of the next run early.
    platform::TheHost().TakePauseEndedByKey();
}

bool TakeKeyThatEndedPause() { return platform::TheHost().TakePauseEndedByKey(); }

}  // namespace runner
