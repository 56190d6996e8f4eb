#pragma once
// Timing charts of runs, as a logic analyser draws them (docs/tools.md): a lane per
// signal that changes, named as the table's columns; the D/A and A/D as traces in volts;
// the executed rows' comments along the time axis. Sized for a landscape A4 page.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/figure.h"
#include "cli/signals.h"
#include "cli/simulation.h"
#include "cli/tablefiles.h"

namespace cli {

struct ChartedRow {
    std::uint32_t startMs = 0;
    std::uint32_t row = 0;  // its position in the file, from 1
    std::string comment;    // code page 852
};

struct ChartedRun {
    std::string title;  // code page 852
    std::vector<Signal> signals;
    std::vector<ChartedRow> rows;
    std::uint32_t endMs = 0;
};

// A red line across the chart just before a moment, with its label.
struct ChartMark {
    std::uint32_t ms = 0;
    std::string label;
};

// One run, or a reference and a student on the same time axis, a lane a signal that
// changes in either, with both runs' traces in it (the inputs once: as the scenario set
// them, they are the same in both); the `differing` signals' lanes highlighted.
Figure TimingChart(const std::vector<ChartedRun>& runs, const std::optional<ChartMark>& mark,
                   const std::vector<std::string>& differing = {});

// What a chart shows of a run of `table` whose trace was kept, with its executed rows.
ChartedRun ChartOf(const TableFile& table, const RunRecord& record, std::vector<ChartedRow> rows);

}  // namespace cli
