#pragma once
// Everything the card panel shows, as it shows it (volts to the hundredth, the time left to
// the tenth): the host draws the panel again only when this changes. What the panel paints
// comes from here alone, so a new thing on the panel is a new field here.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cardsim/simulatedcard.h"
#include "runstatus/runstatus.h"

namespace cardpanel {

struct PanelView {
    struct InputTest {
        std::uint8_t mask = 0, care = 0;
        bool operator==(const InputTest&) const = default;
    };
    struct AnalogTest {
        int lowCentivolts = 0, highCentivolts = 0, readingCentivolts = 0;
        bool operator==(const AnalogTest&) const = default;
    };

    // The card.
    std::uint8_t inputs = 0;
    std::uint16_t outputs = 0;
    std::uint8_t relays = 0;
    std::array<std::uint8_t, 3> motorCoils{};
    int adcCentivolts = 0;
    cardsim::AnalogWiring::Source source = cardsim::AnalogWiring::Source::Manual;
    std::optional<int> timeDeciseconds;  // the lag's time constant or the wave's period
    int dacCentivolts = 0;
    int dacByte = 0;

    // The run.
    bool running = false;
    std::string pauseNotice;  // empty while not paused
    int row = 0;
    std::vector<runner::ListedRow> rows;  // around the running one, which is among them
    std::optional<InputTest> inputTest;
    std::optional<AnalogTest> analogTest;
    std::optional<int> decisecondsLeft;
    bool stopping = false;
    std::vector<std::string> rowErrorCauses;

    bool operator==(const PanelView&) const = default;
};

PanelView CapturePanelView(const cardsim::SimulatedCard& card, const runner::RunStatus& status,
                           const std::vector<runner::ListedRow>& rows, std::string pauseNotice);

}  // namespace cardpanel
