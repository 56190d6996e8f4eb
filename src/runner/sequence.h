#pragma once
// What the three runners share: the step machine that walks a table (passes from the first
// row to the end row, subroutine calls and returns, the stop by a key), the input test,
// the timed phase, the wait for the next tick and the row error report, all of which keep
// the run status up to date. A runner adds its screen and how one row executes.
#include <cstdint>
#include <optional>

#include "runner/rowcheck.h"
#include "runner/rowdecode.h"
#include "runner/runner.h"
#include "tables/rowrecord.h"
#include "textui/stream.h"

namespace runner {

template <typename Row>
struct RowKind {
    void (*showScreen)();
    // Checks and decodes the row, tests its conditions and, when they hold, runs its
    // actions on the card, noting its readings in `report`. True when the actions ran.
    bool (*execute)(Row& row, ExecutedRow& report);
};

// A whole run, from the screen to the text mode back. Defined for the three row records.
template <typename Row>
void RunSequence(textui::TStream& stream, const RowKind<Row>& kind);

// Reads the inputs (every row does, which also refreshes their lamps), notes the read in
// `report` and tests the row's condition on them.
bool TestInputs(const InputCondition& condition, ExecutedRow& report);

// A row's timed phase: UptimeTicks starts again at 0, and the phase is over once
// ticks / 18.2 exceeds its seconds, or at the last count UptimeTicks holds before it wraps,
// or at once when the program is asked to quit. The run status shows the ticks left meanwhile.
class TimedPhase {
public:
    explicit TimedPhase(double seconds);
    ~TimedPhase();
    TimedPhase(const TimedPhase&) = delete;
    TimedPhase& operator=(const TimedPhase&) = delete;
    // Also tells, once a tick, whether a key has asked the run to stop (see ShowStopComing).
    bool Over();
    // Sleeps to the next tick, or on towards the end of the phase while nothing else comes
    // up where time passes unseen (see AwaitTicks).
    void AwaitEnd() const;

private:
    std::uint32_t endTick_;
    std::optional<std::uint32_t> keyTestedAt_;  // the tick of the last key test
};

// Sleeps until the next tick instead of spinning; in virtual time, up to `ticks` ticks on
// at once. A key press does not end the wait: it stays pending for the next row start.
void AwaitTicks(std::uint32_t ticks);

// Shows the field messages of a check; for an erroneous row then the row error line with
// its tone, and waits for a key, which stays pending and so ends the run soon.
void ReportRowCheck(const RowCheck& check);

}  // namespace runner
