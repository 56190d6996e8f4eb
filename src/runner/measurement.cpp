#include "card/card.h"
#include "display/screens.h"
#include "runner/rowdecode.h"
#include "runner/runner.h"
#include "runner/sequence.h"

namespace runner {
namespace {

// Measurement rows are used as read: no check corrects them.
bool ExecuteMeasurementRow(tables::MeasurementRow& row, ExecutedRow& report) {
    const DecodedMeasurementRow decoded = DecodeRow(row);
    const bool inputsMatch = TestInputs(decoded.Inputs, report);
    const bool actionsRun = inputsMatch || !decoded.Inputs.Present;
    if (!actionsRun) return false;
    card::WriteRelays(decoded.RelayByte);  // relays 3 and 4 always off
    if (decoded.AnalogOutput) card::WriteAnalog(*decoded.AnalogOutput);
    if (decoded.Seconds > 0) {
        // As fast as the driver allows: the meter, then a point of the A/D graph, each
        // its own conversion, and the D/A graph along with it.
        TimedPhase phase(decoded.Seconds);
        do {
            card::ReadAnalog();
            report.analogVolts = card::ReadAnalogPlot();
            card::PlotAnalogOutput();
        } while (!phase.Over());
    }
    return true;
}

}  // namespace

void RunMeasurementTable(textui::TStream& measurementStream) {
    RunSequence(measurementStream,
                RowKind<tables::MeasurementRow>{display::ShowMeasurementScreen, ExecuteMeasurementRow});
}

}  // namespace runner
