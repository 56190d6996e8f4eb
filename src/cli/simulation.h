#pragma once
// A table run as `dronvik run` and `dronvik compare` run it: headless, on a simulated card
// of its own, in virtual time, on a drive C: of its own, with a key pressed at a set time
// to stop it, after which the end row executes as in the workbench.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cardsim/simulatedcard.h"
#include "cli/options.h"
#include "cli/scenario.h"
#include "cli/tablefiles.h"
#include "runner/measurementpoints.h"

namespace cli {

struct RunSettings {
    std::uint32_t keyMs = 10'000;  // when the stop key is pressed
    std::uint8_t inputs = 0;       // the switches at the start
    double adcVolts = 0;           // the A/D input at the start
    std::string scenario;          // the scenario's path; empty for none
    std::vector<TimedEvent> events;  // its card changes, in time order
    // Keep every card access for the record; a long run without it holds no more memory
    // than a short one.
    bool trace = false;
    // A measurement run's A/D points, each as it comes; none is kept.
    runner::PointSink points;
};

// A row the runner executed, with what the card held when it was done.
struct LoggedRow {
    std::uint32_t ms = 0;   // from the start of the run
    std::uint32_t row = 0;  // the row's position in the file, from 1
    // As the file holds it (a subroutine's first row by its name, not "PODPROGRAM");
    // code page 852.
    std::string comment;
    bool ran = false;
    std::uint8_t inputs = 0;
    std::optional<double> adcVolts;
    std::uint16_t outputs = 0;  // bit k-1 = output pin k
    std::uint8_t relays = 0;
    std::uint16_t lamps = 0;    // the output latches, low port in the low byte
    double dacVolts = 0;
};

struct RunRecord {
    std::vector<cardsim::PortAccess> trace;  // every card access, times from the start, if kept
    std::vector<std::uint64_t> ticks;        // with the trace: the ticks of the run before each access
    // The input switches as the settings and the scenario set them: at 0 ms, then each change
    // with the scenario's line that made it.
    struct Inputs {
        std::uint32_t ms = 0;
        std::uint8_t switches = 0;
        int line = 0;
    };
    std::vector<Inputs> inputs;
};

// The settings the options --for (--stop-at), --inputs, --adc and --scenario give, those
// of them the tool takes, with --chart's path checked before anything runs: one a
// --scenario given, in order, or one without a scenario. A scenario's first `stop` ends its
// run unless --for is given; a scenario event after the run's end is an error naming its
// line. Nothing after saying on `err` what is wrong.
std::optional<std::vector<RunSettings>> TakeRunSettings(const ToolInfo& tool, const Invocation& given,
                                                        std::ostream& err);

// Each executed row as it is done, so that a long run holds none of them.
using RowSink = std::function<void(const LoggedRow&)>;

// Runs the table from its file, as the workbench reads it row by row, so that a long
// table takes no more memory than a short one. Nothing, with `problem` set, when no drive
// could be prepared for the run or the file cannot be read.
std::optional<RunRecord> SimulateRun(const TableFile& table, const RunSettings& settings, const RowSink& sink,
                                     std::string& problem);

}  // namespace cli
