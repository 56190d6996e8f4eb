/*
 * Holds the single record of a run's progress, which the step machine and timed phases update in
 * place and readers see live by reference.
 */
#include "runner/runstatus.h"

namespace runner {
namespace {

RunStatus status;

}  // namespace

const RunStatus& CurrentRunStatus() { return status; }

void BeginRunStatus() {
    status = RunStatus{};
    status.running = true;
}

void EndRunStatus() { status = RunStatus{}; }

// Conditions and ticks belong to one row, so they are emptied here; stopping stays, since a stop
// sets it before the end row executes.
void SetStatusRow(int row, std::string_view comment) {
    status.row = row;
    status.comment.assign(comment);
    status.inputs.reset();
    status.analogWindow.reset();
    status.ticksLeft.reset();
}

void SetStatusInputCondition(std::uint8_t mask, std::uint8_t care) {
    status.inputs = RunStatus::InputCondition{mask, care};
}

void SetStatusAnalogWindow(double low, double high, double reading) {
    status.analogWindow = RunStatus::AnalogWindow{low, high, reading};
}

void SetStatusTicksLeft(std::uint32_t ticks) { status.ticksLeft = ticks; }

void ClearStatusTicksLeft() { status.ticksLeft.reset(); }

void SetStatusStopping() { status.stopping = true; }

}  // namespace runner
