/*
 * Flattens the card's state and the run's status into one comparable value. Voltages and times are
 * rounded to integers on the way, so a change too small for the panel to show leaves two captures
 * equal. The card half is filled on each capture, the run half only while a run is active.
 */
#include "cardpanel/view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cardpanel/controls.h"
#include "cardsim/sources.h"
#include "platform/host.h"

namespace cardpanel {
namespace {

int Centivolts(double volts) { return static_cast<int>(std::lround(volts * 100)); }
int Deciseconds(double seconds) { return static_cast<int>(std::lround(seconds * 10)); }

}  // namespace

PanelView CapturePanelView(const cardsim::SimulatedCard& card, const runner::RunStatus& status,
                           const std::vector<runner::ListedRow>& rows, std::string pauseNotice) {
    using Source = cardsim::AnalogWiring::Source;
    PanelView view;
    view.inputs = card.Inputs();
    view.outputs = card.Outputs();
    view.relays = card.Relays();
    for (int motor = 1; motor <= 3; ++motor) view.motorCoils[static_cast<std::size_t>(motor - 1)] = card.MotorCoils(motor);
    // Clamped because a source fitted with SetVoltageSource may return a voltage outside the
    // converter's range.
    view.adcCentivolts = Centivolts(std::clamp(card.AnalogVolts(), 0.0, cardsim::kMaxVolts));
    const cardsim::AnalogWiring& wiring = card.Wiring();
    view.source = wiring.source;
    if (HasTime(wiring))
        view.timeDeciseconds = Deciseconds(wiring.source == Source::Lag ? wiring.lagSeconds : wiring.periodSeconds);
    view.dacCentivolts = Centivolts(card.DacVolts());
    view.dacByte = card.DacByte();

    view.running = status.running;
    // An idle view keeps the defaults from here on, so rows or a pause notice still passed in
    // cannot make two idle views differ.
    if (!status.running) return view;
    view.pauseNotice = std::move(pauseNotice);
    view.row = status.row;
    view.stopping = status.stopping;
    view.rowErrorCauses = status.rowErrorCauses;
    view.rows = rows;
    if (status.inputs) view.inputTest = PanelView::InputTest{status.inputs->mask, status.inputs->care};
    if (const auto& window = status.analogWindow)
        view.analogTest = PanelView::AnalogTest{Centivolts(window->low), Centivolts(window->high), Centivolts(window->reading)};
    // The ticks become double before the multiplication, so the product cannot overflow an integer
    // and the division keeps its fraction; the quotient is in microseconds, hence 1e6.
    if (status.ticksLeft)
        view.decisecondsLeft = Deciseconds(static_cast<double>(*status.ticksLeft) * platform::kTickNumerator /
                                           platform::kTickDenominator / 1e6);
    return view;
}

}  // namespace cardpanel
