/*
 * Turns grading results and table findings into JSON by joining strings, with no document tree in
 * between. CompareJson nests its helpers: a student holds one comparison per scenario, and a
 * comparison that differs holds the two rows behind its first difference. ClassCounts sorts the
 * same results into the totals of the summary. Free text goes through JsonString, and row comments
 * and finding messages are first converted from CP852 to UTF-8.
 */
#include "cli/verdicts.h"

#include <cstdio>

#include "cli/json.h"
#include "platform/cp852.h"

namespace cli {

namespace {

// Gives a bare JSON number with three decimals, so no millisecond is lost: 1500 becomes 1.500. The
// largest 32-bit value, 4294967.295, fits the buffer easily.
std::string Seconds(std::uint32_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", ms / 1000.0);
    return text;
}

// Row 0 stands for no row and becomes null rather than an object.
std::string RowJson(const ChartedRow& row) {
    if (row.row == 0) return "null";
    return "{\"row\": " + std::to_string(row.row) + ", \"comment\": " + JsonString(platform::Cp852ToUtf8(row.comment)) + "}";
}

std::string NamesJson(const std::vector<std::string>& names) {
    std::string json = "[";
    // The separator goes before each name but the first, so an empty list gives [].
    for (std::size_t i = 0; i < names.size(); ++i) json += (i ? ", " : "") + JsonString(names[i]);
    return json + "]";
}

// c.first decides both the verdict and whether the first_difference key appears at all, so readers
// must not expect that key on a comparison that agrees. A run without a scenario name is written
// as null.
std::string ComparisonJson(const std::string& scenario, const Comparison& c) {
    std::string json = "{\"scenario\": " + (scenario.empty() ? std::string("null") : JsonString(scenario)) +
                       ", \"verdict\": " + (c.first ? "\"differs\"" : "\"agrees\"") +
                       ", \"compared\": " + std::to_string(c.compared) + ", \"differing\": " + NamesJson(c.differing);
    if (const auto& d = c.first)
        json += ", \"first_difference\": {\"seconds\": " + Seconds(d->ms) + ", \"signal\": " + JsonString(d->signal) +
                ", \"reference\": " + JsonString(d->referenceValue) + ", \"student\": " + JsonString(d->studentValue) +
                ", \"reference_row\": " + RowJson(d->referenceRow) + ", \"student_row\": " + RowJson(d->studentRow) + "}";
    return json + "}";
}

std::string StudentJson(const Grader& grader, const StudentResult& result) {
    // The problem is tested before Agrees, in the same order as in ClassCounts; keep the two
    // alike, or the summary will contradict the verdicts listed above it.
    const char* verdict = !result.problem.empty() ? "cannot be run" : result.Agrees() ? "agrees" : "differs";
    std::string json = "    {\"name\": " + JsonString(result.name) + ", \"verdict\": \"" + verdict + "\"";
    // A table that could not be run gets a problem key and no scenarios key.
    if (!result.problem.empty()) return json + ", \"problem\": " + JsonString(result.problem) + "}";
    json += ", \"scenarios\": [";
    // Comparison i belongs to run i, so comparisons must follow the order of grader.runs and never
    // outnumber them.
    for (std::size_t i = 0; i < result.comparisons.size(); ++i)
        json += std::string(i ? ", " : "") + ComparisonJson(grader.runs[i].scenario, result.comparisons[i]);
    return json + "]}";
}

}  // namespace

ClassCounts::ClassCounts(const std::vector<StudentResult>& results) {
    // Each result raises exactly one counter, so the three add up to the number of results.
    for (const StudentResult& result : results) ++(!result.problem.empty() ? unusable : result.Agrees() ? agree : differ);
}

std::string ClassCounts::Text() const {
    const std::size_t tables = agree + differ + unusable;
    // Only exactly one table takes the singular; none gives "0 tables: ".
    return std::to_string(tables) + (tables == 1 ? " table: " : " tables: ") + std::to_string(agree) + " agree, " +
           std::to_string(differ) + " differ, " + std::to_string(unusable) + " cannot be run";
}

std::string CompareJson(const std::string& reference, const Grader& grader, const std::vector<StudentResult>& results) {
    // Unnamed runs are left out here but still appear under each student with a null scenario.
    // Runs "" and "a" give the list ["a"], yet two entries per student.
    std::vector<std::string> scenarios;
    for (const RunSettings& run : grader.runs)
        if (!run.scenario.empty()) scenarios.push_back(run.scenario);
    std::string json = "{\n  \"reference\": " + JsonString(reference) + ",\n  \"scenarios\": " + NamesJson(scenarios) +
                       ",\n  \"tolerance_ticks\": " + std::to_string(grader.grading.toleranceTicks) +
                       ",\n  \"signals\": " + NamesJson(grader.grading.signals) + ",\n  \"students\": [\n";
    // JSON allows no comma after the last element, so the last student gets a bare newline.
    for (std::size_t i = 0; i < results.size(); ++i)
        json += StudentJson(grader, results[i]) + (i + 1 < results.size() ? ",\n" : "\n");
    const ClassCounts counts(results);
    return json + "  ],\n  \"summary\": {\"tables\": " + std::to_string(results.size()) +
           ", \"agree\": " + std::to_string(counts.agree) + ", \"differ\": " + std::to_string(counts.differ) +
           ", \"cannot_be_run\": " + std::to_string(counts.unusable) + "}\n}\n";
}

std::string CheckJson(const std::vector<CheckedTable>& tables) {
    std::string json = "{\n  \"tables\": [\n";
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const CheckedTable& table = tables[i];
        json += "    {\"file\": " + JsonString(table.path);
        // An entry has either error or findings, never both; a table that was read without
        // findings gets an empty array, which tells it from one that could not be read.
        if (!table.problem.empty()) {
            json += ", \"error\": " + JsonString(table.problem);
        } else {
            json += ", \"findings\": [";
            for (std::size_t k = 0; k < table.findings.size(); ++k) {
                // A finding with row 0 belongs to no single row and is written with null.
                const runner::Finding& finding = table.findings[k];
                json += std::string(k ? ", " : "") + "{\"row\": " +
                        (finding.row ? std::to_string(finding.row) : std::string("null")) +
                        ", \"message\": " + JsonString(platform::Cp852ToUtf8(finding.message)) + "}";
            }
            json += "]";
        }
        json += std::string("}") + (i + 1 < tables.size() ? ",\n" : "\n");
    }
    return json + "  ]\n}\n";
}

}  // namespace cli
