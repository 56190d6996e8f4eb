#include "cli/grading.h"

#include <algorithm>
#include <cstdio>

#include "cli/tablefiles.h"
#include "platform/cp852.h"

namespace cli {

namespace {

// Where two histories of one signal part, if they do: a change to another value, one more
// change, or a change more than `tolerance` ticks from the other's.
std::optional<std::uint32_t> Parting(const Signal& a, const Signal& b, std::uint64_t tolerance) {
    const std::size_t common = std::min(a.changes.size(), b.changes.size());
    for (std::size_t k = 1; k < common; ++k) {
        const Signal::Change &ca = a.changes[k], &cb = b.changes[k];
        const std::uint64_t apart = ca.tick > cb.tick ? ca.tick - cb.tick : cb.tick - ca.tick;
        if (ca.value != cb.value || apart > tolerance) return std::min(ca.ms, cb.ms);
    }
    if (a.changes.size() == b.changes.size()) return std::nullopt;
    return (a.changes.size() > common ? a : b).changes[common].ms;
}

// The row a run was in at `ms`: the last one started by then.
ChartedRow RowAt(const ChartedRun& run, std::uint32_t ms) {
    const auto after = std::upper_bound(run.rows.begin(), run.rows.end(), ms,
                                        [](std::uint32_t t, const ChartedRow& row) { return t < row.startMs; });
    return after == run.rows.begin() ? ChartedRow{} : *std::prev(after);
}

bool Counts(const Signal& signal, const Grading& grading) {
    if (!grading.signals.empty())
        return std::find(grading.signals.begin(), grading.signals.end(), signal.name) != grading.signals.end();
    return signal.written;
}

std::string RowText(const ChartedRow& row) {
    if (row.row == 0) return "before the first row";
    return "row " + std::to_string(row.row) + (row.comment.empty() ? "" : " " + platform::Cp852ToUtf8(row.comment));
}

}  // namespace

std::optional<RunSignals> RunForSignals(const std::string& path, const RunSettings& settings, std::string& problem) {
    const auto table = IdentifyTable(path, problem);
    if (!table) return std::nullopt;
    RunSettings traced = settings;
    traced.trace = true;  // the signals come from the card's accesses
    std::vector<ChartedRow> rows;
    const auto record = SimulateRun(
        *table, traced, [&](const LoggedRow& row) { rows.push_back({row.ms, row.row, row.comment}); }, problem);
    if (!record) return std::nullopt;
    return RunSignals{path, table->kind, ChartOf(*table, *record, std::move(rows))};
}

Comparison Compare(const RunSignals& reference, const RunSignals& student, const Grading& grading) {
    Comparison comparison;
    const std::vector<Signal>&ours = reference.chart.signals, &theirs = student.chart.signals;
    for (std::size_t i = 0; i < ours.size() && i < theirs.size(); ++i) {
        if (!Counts(ours[i], grading)) continue;
        ++comparison.compared;
        const auto parting = Parting(ours[i], theirs[i], grading.toleranceTicks);
        if (!parting) continue;
        comparison.differing.push_back(ours[i].name);
        if (comparison.first && comparison.first->ms <= *parting) continue;
        comparison.first = Difference{*parting,
                                      ours[i].name,
                                      ours[i].Shown(ours[i].ValueAt(*parting)),
                                      ours[i].Shown(theirs[i].ValueAt(*parting)),
                                      RowAt(reference.chart, *parting),
                                      RowAt(student.chart, *parting)};
    }
    return comparison;
}

std::string DifferenceText(const Difference& d) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f s", d.ms / 1000.0);
    return "at " + std::string(seconds) + " " + d.signal + ": reference " + d.referenceValue + " (" +
           RowText(d.referenceRow) + "), student " + d.studentValue + " (" + RowText(d.studentRow) + ")";
}

std::string DifferingText(const Comparison& c) {
    std::string names;
    for (const std::string& name : c.differing) names += ' ' + name;
    return std::to_string(c.differing.size()) + " of " + std::to_string(c.compared) + " signals differ:" + names;
}

std::string ToleranceText(const Grading& grading) {
    if (grading.toleranceTicks == 0) return "tick for tick";
    return "within " + std::to_string(grading.toleranceTicks) + (grading.toleranceTicks == 1 ? " tick" : " ticks");
}

}  // namespace cli
