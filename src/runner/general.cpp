#include "card/card.h"
#include "display/screens.h"
#include "graph/graph.h"
#include "platform/host.h"
#include "runner/rowdecode.h"
#include "runner/runner.h"
#include "runner/sequence.h"
#include "runstatus/runstatus.h"

namespace runner {
namespace {

// One cycle of the timed phase: motors 1 to 3 in turn. False when no motor moves.
bool StepMotors(const std::array<MotorCommand, 3>& motors) {
    bool stepped = false;
    for (std::uint8_t motor = 1; motor <= 3; ++motor) {
        switch (motors[motor - 1]) {
        case MotorCommand::StepL: card::StepMotor(motor, card::Direction::L, 1); break;
        case MotorCommand::StepD: card::StepMotor(motor, card::Direction::D, 1); break;
        case MotorCommand::Idle: continue;
        }
        stepped = true;
    }
    return stepped;
}

// To the next tick, for the graph's next point; where nothing is drawn, or no one will see
// it (a script on virtual time with nothing more to show), on towards the end of the phase.
void Idle(const TimedPhase& phase, bool plotting) {
    if (plotting && platform::TheHost().ScreenWatched())
        AwaitTicks(1);
    else
        phase.AwaitEnd();
}

// Relays and outputs the row does not set switch off.
void RunActions(const DecodedGeneralRow& row) {
    card::WriteRelays(row.RelayByte);
    card::WriteOutputs(row.OutputWord);
    if (row.AnalogOutput) card::WriteAnalog(*row.AnalogOutput);
    if (row.Seconds <= 0) return;
    // At least one cycle runs; a cycle without motors sleeps. The D/A graph follows the
    // converter's value meanwhile, not only its writes.
    const bool plotting = graph::DrawingOutput() == graph::Output::Shown;
    TimedPhase phase(row.Seconds);
    do {
        if (!StepMotors(row.Motors)) Idle(phase, plotting);
        card::PlotAnalogOutput();
    } while (!phase.Over());
}

bool ExecuteGeneralRow(tables::GeneralRow& row, ExecutedRow& report) {
    ReportRowCheck(CheckGeneralRow(row));
    const DecodedGeneralRow decoded = DecodeRow(row);
    const bool hasInputCondition = decoded.Inputs.Present;
    bool inputsMatch = TestInputs(decoded.Inputs, report);
    bool analogInRange = true;
    if (decoded.AnalogWindow) {
        const double volts = card::ReadAnalog();
        report.analogVolts = volts;
        SetStatusAnalogWindow(decoded.LowerVolts, decoded.UpperVolts, volts);
        analogInRange = volts >= decoded.LowerVolts && volts <= decoded.UpperVolts;
        if (!hasInputCondition) inputsMatch = true;
    }
    const bool actionsRun =
        (inputsMatch && analogInRange) || (!hasInputCondition && !decoded.AnalogWindow);
    if (actionsRun) RunActions(decoded);
    return actionsRun;
}

}  // namespace

void RunGeneralTable(textui::TStream& generalStream) {
    RunSequence(generalStream, RowKind<tables::GeneralRow>{display::ShowGeneralScreen, ExecuteGeneralRow});
}

}  // namespace runner
