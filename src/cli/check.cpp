// dronvik check FILE: what would go wrong on the card, by row, as a compiler reports.
#include <ostream>

#include "cli/tablefiles.h"
#include "cli/tool.h"
#include "platform/cp852.h"
#include "runner/tablecheck.h"

namespace cli {

int Check(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) return Usage(err);
    const std::string& path = args[0];
    const auto table = ReadTable(path, err);
    if (!table) return kUnusable;
    const auto findings = runner::CheckTable(table->kind, AsBytes(table->bytes));
    for (const runner::Finding& finding : findings) {
        out << path << ':';
        if (finding.row > 0) out << finding.row << ':';
        out << ' ' << platform::Cp852ToUtf8(finding.message) << '\n';
    }
    return findings.empty() ? kClean : kFindings;
}

}  // namespace cli
