#pragma once
// The three runners. Each shows the process screen of its kind, executes the table's rows
// on the card pass after pass until a key is pressed, then executes the table's end row,
// reads the key, leaves graphics mode and returns with the text screen back.
//
// The caller passes the open stream of the table's kind and sets card::RunTicks to 0
// first. card::TickHandler should be on the host's tick source; a run without any tick
// handler installs it for its own duration.
#include "textui/stream.h"

namespace runner {

void RunGeneralTable(textui::TStream& generalStream);
void RunTrafficLightTable(textui::TStream& trafficLightStream);
void RunMeasurementTable(textui::TStream& measurementStream);

// Program-start values of what the runners keep between runs: RowCounter 1, and no
// subroutine called yet (a return before any call goes back to the first row).
void InitRunners();

}  // namespace runner
