/*
 * Runs a student's table under the same settings as the reference and reports where their signals
 * part. RunForSignals turns one run into signals and rows; Grader::Grade does so scenario by
 * scenario, and Compare sets the result against the reference run at the same index. The
 * comparisons gather in a StudentResult, from which VerdictText and ComparisonChart pick the
 * scenario with FirstDiffering. A run that fails ends the grading with a text in problem, so that
 * has to be looked at before the comparisons.
 */
#include "cli/grading.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <span>

#include "cli/tablefiles.h"
#include "platform/cp852.h"
#include "runner/rowdecode.h"
#include "tables/rowrecord.h"
#include "tables/tablefile.h"
#include "tables/tabletext.h"

namespace cli {

namespace {

// Where two histories of one signal part, if they do: a change to another value, one more
// change, or a change more than `tolerance` ticks from the other's.
std::optional<std::uint32_t> Parting(const Signal& a, const Signal& b, std::uint64_t tolerance) {
    const std::size_t common = std::min(a.changes.size(), b.changes.size());
    // Changes are paired by position, starting with the second entry; the first entry of each
    // history is not compared here.
    for (std::size_t k = 1; k < common; ++k) {
        const Signal::Change &ca = a.changes[k], &cb = b.changes[k];
        // The smaller tick is subtracted from the larger because unsigned subtraction would wrap.
        // With a tolerance of 2, ticks 100 and 103 are 3 apart, and the histories part at the
        // earlier of the two times.
        const std::uint64_t apart = ca.tick > cb.tick ? ca.tick - cb.tick : cb.tick - ca.tick;
        if (ca.value != cb.value || apart > tolerance) return std::min(ca.ms, cb.ms);
    }
    if (a.changes.size() == b.changes.size()) return std::nullopt;
    // All shared changes matched, so the parting is the first change that only the longer history
    // has.
    return (a.changes.size() > common ? a : b).changes[common].ms;
}

// The row a run was in at `ms`: the last one started by then.
ChartedRow RowAt(const ChartedRun& run, std::uint32_t ms) {
    // Finds the first row that starts after ms and steps back one, so a row starting exactly at ms
    // is already the current one. The rows must be in order of start time. If none has started, an
    // empty ChartedRow comes back.
    const auto after = std::upper_bound(run.rows.begin(), run.rows.end(), ms,
                                        [](std::uint32_t t, const ChartedRow& row) { return t < row.startMs; });
    return after == run.rows.begin() ? ChartedRow{} : *std::prev(after);
}

// An explicit list of names replaces the test for written signals rather than adding to it.
// Compare passes the reference's signal, so what the student's table writes has no say.
bool Counts(const Signal& signal, const Grading& grading) {
    if (!grading.signals.empty())
        return std::find(grading.signals.begin(), grading.signals.end(), signal.name) != grading.signals.end();
    return signal.written;
}

std::string RowText(const ChartedRow& row) {
    // Row number 0 stands for no row started yet.
    if (row.row == 0) return "before the first row";
    return "row " + std::to_string(row.row) + (row.comment.empty() ? "" : " " + platform::Cp852ToUtf8(row.comment));
}

// The inputs some row of the table tests, bit k-1 for input k.
template <typename Row>
std::uint8_t InputsTestedBy(tables::TableKind kind, std::span<const std::uint8_t> file) {
    const tables::TableKindInfo& info = tables::KindInfo(kind);
    std::uint8_t tested = 0;
    // The row count comes from the file size. Each record is copied into a Row for decoding, and
    // the care masks are ORed together: rows testing input 1 and input 3 give 0x05.
    for (std::uint32_t r = 0, count = tables::RowCount(info, static_cast<std::int64_t>(file.size())); r < count; ++r) {
        Row row;
        const auto record = file.subspan(static_cast<std::size_t>(tables::RowOffset(info, r)), Row::kSize);
        std::copy(record.begin(), record.end(), row.bytes.begin());
        tested |= runner::DecodeRow(row).Inputs.CareMask;
    }
    return tested;
}

std::uint8_t InputsTested(const TableFile& table) {
    const auto file = AsBytes(table.bytes);
    // The row layout depends on the table's kind, so the record type is chosen here; other kinds
    // count as testing no input.
    switch (table.kind) {
    case tables::tkGeneral: return InputsTestedBy<tables::GeneralRow>(table.kind, file);
    case tables::tkTrafficLight: return InputsTestedBy<tables::TrafficLightRow>(table.kind, file);
    case tables::tkMeasurement: return InputsTestedBy<tables::MeasurementRow>(table.kind, file);
    default: return 0;
    }
}

// "I1-I5" as I1 to I5; "R2" as itself. Nothing for a range of two names or numbers downward.
std::optional<std::vector<std::string>> Expanded(std::string_view item) {
    // A name without a dash is passed on unchecked, since SignalsNamed looks it up afterwards. The
    // first dash splits a range, so both sides need a name and a number: "I1-I5" works, while
    // "I1-5" is refused because the prefixes differ.
    const std::size_t dash = item.find('-');
    if (dash == std::string_view::npos) return std::vector<std::string>{std::string(item)};
    const auto split = [](std::string_view name) {
        const std::size_t digits = name.find_first_of("0123456789");
        return std::pair{name.substr(0, digits), digits == std::string_view::npos ? std::string_view{} : name.substr(digits)};
    };
    const auto [prefix, first] = split(item.substr(0, dash));
    const auto [lastPrefix, last] = split(item.substr(dash + 1));
    int from = 0, to = 0;
    // The pointer comparisons demand that the digits run to the end of each side, so "I1-I2-I3" is
    // refused. The limit on the difference keeps a mistyped range from building a huge list; at
    // most 65 names come out.
    if (prefix != lastPrefix || first.empty() || last.empty() ||
        std::from_chars(first.data(), first.data() + first.size(), from).ptr != first.data() + first.size() ||
        std::from_chars(last.data(), last.data() + last.size(), to).ptr != last.data() + last.size() || to < from ||
        to - from > 64)
        return std::nullopt;
    std::vector<std::string> names;
    for (int k = from; k <= to; ++k) names.push_back(std::string(prefix) + std::to_string(k));
    return names;
}

}  // namespace

std::optional<std::vector<std::string>> SignalsNamed(std::string_view list, const RunSignals& run,
                                                     std::string& problem) {
    // Collected beforehand so that the error for an unknown name can list the ones that would be
    // accepted.
    std::string written;
    for (const Signal& signal : run.chart.signals)
        if (signal.written) written += (written.empty() ? "" : " ") + signal.name;
    std::vector<std::string> names;
    // The loop also runs when start equals the size, so an empty list or a trailing comma yields
    // an empty item and is refused. After the last item start is size + 1, which ends it.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view item = list.substr(start, comma - start);
        start = comma + 1;
        const auto expanded = item.empty() ? std::nullopt : Expanded(item);
        if (!expanded) {
            problem = "--signals: not a signal or a range of them: " + std::string(item);
            return std::nullopt;
        }
        for (const std::string& name : *expanded) {
            const auto found = std::find_if(run.chart.signals.begin(), run.chart.signals.end(),
                                            [&](const Signal& signal) { return signal.name == name; });
            if (found == run.chart.signals.end() || !found->written) {
                problem = "--signals: " + name + " is no signal a " + std::string(tables::KindName(run.kind)) +
                          " table sets (" + written + ")";
                return std::nullopt;
            }
            names.push_back(name);
        }
    }
    return names;
}

std::vector<std::string> UntestedInputChanges(const RunSignals& reference, const std::string& scenario) {
    std::string problem;
    const auto table = ReadTable(reference.path, problem);
    // If the table cannot be read, all inputs count as tested and no warnings come out; the read
    // problem itself is not passed on.
    const std::uint8_t tested = table ? InputsTested(*table) : 0xFF;
    std::vector<std::string> warnings;
    for (std::size_t k = 1; k < reference.inputs.size(); ++k) {
        // XOR leaves the switches that changed, and the mask drops the tested ones. From 0x01 to
        // 0x03 with only input 1 tested, 0x02 remains, which is reported as V2. The first entry
        // has nothing before it to differ from.
        const std::uint8_t changed = (reference.inputs[k].switches ^ reference.inputs[k - 1].switches) & ~tested;
        for (int bit = 0; bit < 8; ++bit)
            if (changed >> bit & 1)
                warnings.push_back(scenario + ":" + std::to_string(reference.inputs[k].line) + ": V" +
                                   std::to_string(bit + 1) + " changes, but no row of " + reference.path +
                                   " tests it: the change tests nothing");
    }
    return warnings;
}

std::optional<RunSignals> RunForSignals(const std::string& path, const RunSettings& settings, std::string& problem) {
    const auto table = IdentifyTable(path, problem);
    if (!table) return std::nullopt;
    // The caller's settings are const, so tracing is switched on in a copy.
    RunSettings traced = settings;
    traced.trace = true;  // the signals come from the card's accesses
    std::vector<ChartedRow> rows;
    // The callback fills rows while the simulation runs, so they can be moved into the chart only
    // after it returns.
    const auto record = SimulateRun(
        *table, traced, [&](const LoggedRow& row) { rows.push_back({row.ms, row.row, row.comment}); }, problem);
    if (!record) return std::nullopt;
    return RunSignals{path, table->kind, ChartOf(*table, *record, std::move(rows)), record->inputs};
}

// Pairs signals by index, so both runs must be of the same table kind; Grade checks that before
// calling. The result's first is the earliest parting over all the signals that count, while
// differing collects the name of each one that parts.
Comparison Compare(const RunSignals& reference, const RunSignals& student, const Grading& grading) {
    Comparison comparison;
    const std::vector<Signal>&ours = reference.chart.signals, &theirs = student.chart.signals;
    for (std::size_t i = 0; i < ours.size() && i < theirs.size(); ++i) {
        if (!Counts(ours[i], grading)) continue;
        ++comparison.compared;
        const auto parting = Parting(ours[i], theirs[i], grading.toleranceTicks);
        if (!parting) continue;
        comparison.differing.push_back(ours[i].name);
        // Keeps the earlier difference. On a tie the signal that comes first in column order
        // stays.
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
    // The time is in whole milliseconds, so three decimals lose nothing: 3133 gives "3.133 s".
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

// A table that could not be run does not agree, even if the scenarios compared before the failure
// did.
bool StudentResult::Agrees() const {
    return problem.empty() &&
           std::none_of(comparisons.begin(), comparisons.end(), [](const Comparison& c) { return c.first.has_value(); });
}

std::size_t StudentResult::FirstDiffering() const {
    const auto found = std::find_if(comparisons.begin(), comparisons.end(),
                                    [](const Comparison& c) { return c.first.has_value(); });
    // With no difference this is comparisons.size(), which is no valid index, so callers ask
    // Agrees first.
    return static_cast<std::size_t>(found - comparisons.begin());
}

// runs and references must run in parallel, one reference for each setting. On a problem the
// result returns at once, with the comparisons made so far still in it.
StudentResult Grader::Grade(const std::string& path, std::string name, bool keepChart) const {
    StudentResult result{std::move(name), {}, {}, {}};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        auto student = RunForSignals(path, runs[i], result.problem);
        if (!student) return result;
        // Compare matches signals by position, which has meaning only between tables of one kind.
        if (student->kind != references[i].kind) {
            result.problem = path + ": a " + std::string(tables::KindName(student->kind)) + " table, the reference is a " +
                             std::string(tables::KindName(references[i].kind)) + " table";
            return result;
        }
        result.comparisons.push_back(Compare(references[i], *student, grading));
        // The first scenario's run is kept as a fallback and replaced once, by the first that
        // differs. If scenarios 0 and 1 agree and 2 differs, the run of 2 ends up in charted. The
        // new comparison must already be in the list, since FirstDiffering searches it.
        const bool shown = i == 0 || (result.comparisons.back().first && result.FirstDiffering() == i);
        if (keepChart && shown) result.charted = std::move(*student);
    }
    return result;
}

std::string Grader::Under(std::size_t scenario) const {
    return runs.size() > 1 ? " under " + runs[scenario].scenario : "";
}

std::string VerdictText(const Grader& grader, const StudentResult& result) {
    // The problem goes first: a failed run also makes Agrees false, but may have no differing
    // comparison to show.
    if (!result.problem.empty()) return "cannot be run: " + result.problem;
    if (result.Agrees()) return "agrees";
    const std::size_t scenario = result.FirstDiffering();
    const Comparison& comparison = result.comparisons[scenario];
    return "differs" + grader.Under(scenario) + " " + DifferenceText(*comparison.first) + "; " + DifferingText(comparison);
}

// Needs a result without a problem and with charted set, that is, one graded with keepChart. The
// choice of scenario here must match the one Grade makes when it keeps a run, or the two charts
// would come from different scenarios.
Figure ComparisonChart(const Grader& grader, const StudentResult& result) {
    const std::size_t scenario = result.Agrees() ? 0 : result.FirstDiffering();
    const Comparison& comparison = result.comparisons[scenario];
    std::optional<ChartMark> mark;
    if (comparison.first) mark = ChartMark{comparison.first->ms, "first difference " + DifferenceText(*comparison.first)};
    // Copied because the titles are changed for this chart only.
    ChartedRun reference = grader.references[scenario].chart, student = result.charted->chart;
    reference.title = "reference: " + reference.title;
    student.title = "student: " + student.title;
    return TimingChart({reference, student}, mark, comparison.differing);
}

}  // namespace cli
