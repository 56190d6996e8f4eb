// dronvik check FILE...: what would go wrong on the card, by row, as a compiler reports.
#include <cstddef>
#include <limits>
#include <ostream>

#include "cli/tablefiles.h"
#include "cli/tool.h"
#include "platform/cp852.h"
#include "runner/tablecheck.h"

namespace cli {

namespace {

// A file that cannot be read is reported and skipped, so the remaining files are still checked.
// kUnusable then stays the result whatever the later files hold.
int Check(const Tool& tool, const Invocation& given, std::ostream& out, std::ostream& err) {
    int code = kClean;
    for (const std::string& path : given.operands) {
        std::string problem;
        const auto table = ReadTable(path, problem);
        if (!table) {
            err << Prefix(tool.info) << problem << '\n';
            code = kUnusable;
            continue;
        }
        const auto findings = runner::CheckTable(table->kind, AsBytes(table->bytes));
        for (const runner::Finding& finding : findings) {
            out << path << ':';
            // A finding with row 0 is printed without a row number, as FILE: message.
            if (finding.row > 0) out << finding.row << ':';
            out << ' ' << platform::Cp852ToUtf8(finding.message) << '\n';
        }
        // Findings raise the code only from kClean, so they cannot overwrite a kUnusable left by
        // an earlier file.
        if (!findings.empty() && code == kClean) code = kFindings;
    }
    return code;
}

}  // namespace

const Tool kCheckTool{{"check", "FILE...", 1, std::numeric_limits<std::size_t>::max(),
                       "lists what would go wrong on the card, as FILE:ROW: message", {}},
                      Check};

}  // namespace cli
