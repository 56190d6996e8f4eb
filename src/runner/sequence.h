#pragma once
// What the three runners share: the step machine that walks a table (passes from the first
// row to the end row, subroutine calls and returns, the stop by a key), the timed phase,
// the wait for the next tick and the row error report. A runner adds its screen and how
// one row executes.
#include <cstdint>

#include "runner/rowcheck.h"
#include "tables/rowrecord.h"
#include "textui/stream.h"

namespace runner {

template <typename Row>
struct RowKind {
    void (*showScreen)();
    // Checks and decodes the row, tests its conditions and, when they hold, runs its
    // actions on the card. True when the actions ran.
    bool (*execute)(Row& row);
};

// A whole run, from the screen to the text mode back. Defined for the three row records.
template <typename Row>
void RunSequence(textui::TStream& stream, const RowKind<Row>& kind);

// A row's timed phase: UptimeTicks starts again at 0, and the phase is over once
// ticks / 18.2 exceeds its seconds.
class TimedPhase {
public:
    explicit TimedPhase(double seconds);
    bool Over() const;

private:
    double seconds_;
};

// Sleeps until the next tick instead of spinning. A key press does not end the wait: it
// stays pending for the next row start.
void AwaitTick();

// Shows the field messages of a check; for an erroneous row then the row error line with
// its tone, and waits for a key, which stays pending and so ends the run soon.
void ReportRowCheck(const RowCheck& check);

}  // namespace runner
