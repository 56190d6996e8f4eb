#include "runner/runpause.h"

#include "platform/host.h"
#include "runner/runstatus.h"

namespace runner {
namespace {

bool pauseAtNextRow = false;

bool Running() { return CurrentRunStatus().running; }

}  // namespace

bool RunPaused() { return Running() && platform::TheHost().ProgramPaused(); }

void PauseRun() {
    if (Running()) platform::TheHost().PauseProgram();
}

void ResumeRun() {
    pauseAtNextRow = false;
    platform::TheHost().ResumeProgram();
}

void StepRun() {
    if (!Running()) return;
    pauseAtNextRow = true;
    platform::TheHost().ResumeProgram();
}

void AtRowStart() {
    if (!pauseAtNextRow) return;
    pauseAtNextRow = false;
    platform::Host& host = platform::TheHost();
    // A key waiting for the run stops it; a pause now would only delay that.
    if (host.EventPending() && host.KeyPressed()) return;
    host.PauseProgram();
    host.HoldWhilePaused();
}

void EndRunPause() {
    pauseAtNextRow = false;
    platform::TheHost().ResumeProgram();
}

}  // namespace runner
