// dronvik check FILE...: what would go wrong on the card, by row, as a compiler reports.
#include <cstddef>
#include <limits>
#include <ostream>

#include "cli/tablefiles.h"
#include "cli/tool.h"
#include "cli/verdicts.h"
#include "platform/cp852.h"
#include "runner/tablecheck.h"

namespace cli {

namespace {

constexpr OptionInfo kCheckOptions[] = {
    {"--json", "", "write the findings as JSON (docs/tools.md)"},
};

// ReadTable gets the problem text to fill in; without a table the findings stay empty, so Check
// can tell an unreadable file from a clean one.
CheckedTable CheckFile(const std::string& path) {
    CheckedTable checked{path, {}, {}};
    if (const auto table = ReadTable(path, checked.problem))
        checked.findings = runner::CheckTable(table->kind, AsBytes(table->bytes));
    return checked;
}

int Check(const Tool& tool, const Invocation& given, std::ostream& out, std::ostream& err) {
    const bool json = given.Has("--json");
    std::vector<CheckedTable> tables;
    int code = kClean;
    for (const std::string& path : given.operands) {
        CheckedTable checked = CheckFile(path);
        if (!checked.problem.empty()) {
            err << Prefix(tool.info) << checked.problem << '\n';
            code = kUnusable;
        } else if (!checked.findings.empty() && code == kClean) {
            // Findings raise the code only from kClean, so an unreadable file keeps kUnusable even
            // when a later table has findings.
            code = kFindings;
        }
        if (!json)
            for (const runner::Finding& finding : checked.findings) {
                out << path << ':';
                // A finding whose row is 0 is printed without a row number.
                if (finding.row > 0) out << finding.row << ':';
                out << ' ' << platform::Cp852ToUtf8(finding.message) << std::endl;
            }
        // The table is moved away here, so its findings must be printed before this.
        tables.push_back(std::move(checked));
    }
    // JSON is written once for the whole list, after the loop; the text lines come out file by
    // file.
    if (json) out << CheckJson(tables);
    return code;
}

}  // namespace

const Tool kCheckTool{{"check", "FILE...", 1, std::numeric_limits<std::size_t>::max(),
                       "lists what would go wrong on the card, as FILE:ROW: message", kCheckOptions},
                      Check};

}  // namespace cli
