#pragma once
// A student's table graded against the reference: both run alike on the simulated card,
// and what the card does compared signal by signal on the tick grid.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/chart.h"
#include "cli/signals.h"
#include "cli/simulation.h"

namespace cli {

// A table run as the comparison needs it.
struct RunSignals {
    std::string path;
    tables::TableKind kind = tables::tkNone;
    ChartedRun chart;  // its signals and executed rows
    std::vector<RunRecord::Inputs> inputs;  // as the scenario set them
};

// Nothing, with `problem` set, when the table cannot be run.
std::optional<RunSignals> RunForSignals(const std::string& path, const RunSettings& settings, std::string& problem);

// Where two runs first part: the signal, its values then, and the row each run was in.
struct Difference {
    std::uint32_t ms = 0;
    std::string signal;
    std::string referenceValue, studentValue;  // as shown: "1", "6.12 V"
    ChartedRow referenceRow, studentRow;
};

struct Comparison {
    std::optional<Difference> first;  // none when they agree
    std::vector<std::string> differing;  // the signals that differ, in column order
    std::size_t compared = 0;            // the signals compared
};

// Which signals count, and how far apart in ticks a change may come in the two runs.
struct Grading {
    std::uint32_t toleranceTicks = 0;  // 0: the same values in the same order at the same tick
    std::vector<std::string> signals;  // empty: every signal the reference's table writes
};

Comparison Compare(const RunSignals& reference, const RunSignals& student, const Grading& grading);

// "I1-I5,R1-R3,D/A": the signals named, each a range of one name's numbers or a name
// alone, all of them signals `run` writes; nothing, with `problem` set, otherwise.
std::optional<std::vector<std::string>> SignalsNamed(std::string_view list, const RunSignals& run,
                                                     std::string& problem);

// The scenario's input changes that no row of the reference's table tests, as warnings
// "SCEN:LINE: V2 changes, but no row of REF tests it: ...".
std::vector<std::string> UntestedInputChanges(const RunSignals& reference, const std::string& scenario);

// "at 3.133 s R1: reference 0 (row 3 ALARM), student 1 (row 4 ROCNO)", in UTF-8.
std::string DifferenceText(const Difference& difference);
// "1 of 17 signals differ: R1"
std::string DifferingText(const Comparison& comparison);
// "tick for tick", "within 2 ticks"
std::string ToleranceText(const Grading& grading);

// A student's verdict under each scenario, or why the table cannot be run.
struct StudentResult {
    std::string name;     // as the output names it
    std::string problem;  // empty when it ran
    std::vector<Comparison> comparisons;  // one a scenario, in the order given
    std::optional<RunSignals> charted;    // the run a chart shows, when one is drawn

    bool Agrees() const;
    // The scenario of the first difference: the first one given that differs.
    std::size_t FirstDiffering() const;
};

// The reference's runs, one a scenario, and what counts in the grading.
struct Grader {
    std::vector<RunSettings> runs;
    std::vector<RunSignals> references;
    Grading grading;

    // The table at `path` under every scenario; with `keepChart` its run of the first
    // scenario that differs (else of the first) stays for the chart.
    StudentResult Grade(const std::string& path, std::string name, bool keepChart = false) const;
    // " under b.txt" when there is more than one scenario to tell apart.
    std::string Under(std::size_t scenario) const;
};

// "agrees", "differs at ...; 1 of 17 signals differ: R1", "cannot be run: ...".
std::string VerdictText(const Grader& grader, const StudentResult& result);

// Both runs' chart under the scenario the student's run was kept for (graded with
// `keepChart`): the first that differs, its first difference marked, else the first.
Figure ComparisonChart(const Grader& grader, const StudentResult& result);

}  // namespace cli
