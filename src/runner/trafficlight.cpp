/*
 * Runs a traffic light table by giving the shared sequence its screen and a row routine, which
 * checks and decodes a row, tests its inputs, then sets the lamps and holds them for the row's
 * seconds.
 */
#include "card/card.h"
#include "display/screens.h"
#include "runner/rowdecode.h"
#include "runner/runner.h"
#include "runner/sequence.h"

namespace runner {
namespace {

bool ExecuteTrafficLightRow(tables::TrafficLightRow& row, ExecutedRow& report) {
    // Must come before decoding, since the check may correct the row in place.
    ReportRowCheck(CheckTrafficLightRow(row));
    const DecodedTrafficLightRow decoded = DecodeRow(row);
    const bool inputsMatch = TestInputs(decoded.Inputs, report);
    const bool actionsRun = inputsMatch || !decoded.Inputs.Present;
    if (!actionsRun) return false;
    card::WriteLights(decoded.LightWord);  // lamps the row does not set go dark
    if (decoded.Seconds > 0) {
        TimedPhase phase(decoded.Seconds);
        while (!phase.Over()) phase.AwaitEnd();
    }
    return true;
}

}  // namespace

void RunTrafficLightTable(textui::TStream& trafficLightStream) {
    RunSequence(trafficLightStream,
                RowKind<tables::TrafficLightRow>{display::ShowTrafficLightScreen, ExecuteTrafficLightRow});
}

}  // namespace runner
