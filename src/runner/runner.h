#pragma once
// The three runners. Each shows the process screen of its kind, executes the table's rows
// on the card pass after pass until a key is pressed, then executes the table's end row,
// reads the key, leaves graphics mode and returns with the text screen back.
//
// The caller passes the open stream of the table's kind and sets card::RunTicks to 0
// first. card::TickHandler should be on the host's tick source; a run without any tick
// handler installs it for its own duration.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "textui/stream.h"

namespace runner {

// One row as a runner executed it.
struct ExecutedRow {
    // The row's position in the file, from 1; unlike RowCounter it does not wrap past
    // 65,535 rows.
    std::uint32_t row = 0;
    // As the comment line shows it: "PODPROGRAM" on a subroutine's first row. Valid only
    // during the observer's call.
    std::string_view comment;
    bool actionsRan = false;  // false when its conditions failed
    std::uint32_t startMs = 0;  // host time of its read of the inputs, which begins every row
    std::uint8_t inputs = 0;    // the byte it read, bit k-1 = input k
    std::optional<double> analogVolts;  // its last A/D reading, volts
};

// Called by every run once per executed row, after its actions or after its conditions
// failed, with the card as the row left it. An empty function removes it.
void SetRowObserver(std::function<void(const ExecutedRow&)> observer);

void RunGeneralTable(textui::TStream& generalStream);
void RunTrafficLightTable(textui::TStream& trafficLightStream);
void RunMeasurementTable(textui::TStream& measurementStream);

// Program-start values of what the runners keep between runs: RowCounter 1, and no
// subroutine called yet (a return before any call goes back to the first row).
void InitRunners();

}  // namespace runner
