// dronvik dump FILE: a table as text (docs/tabletext.md).
#include <ostream>

#include "cli/tablefiles.h"
#include "cli/tool.h"
#include "tables/tabletext.h"

namespace cli {

namespace {

// `out` is touched only after the table has been read, so a table that cannot be read prints
// nothing there and ends with kUnusable. The kind that ReadTable settled goes along to DumpTable.
int Dump(const Tool& tool, const Invocation& given, std::ostream& out, std::ostream& err) {
    std::string problem;
    const auto table = ReadTable(given.operands[0], problem);
    if (!table) {
        err << Prefix(tool.info) << problem << '\n';
        return kUnusable;
    }
    out << tables::DumpTable(AsBytes(table->bytes), table->kind);
    return kClean;
}

}  // namespace

const Tool kDumpTool{{"dump", "FILE", 1, 1, "writes a table as text (docs/tabletext.md)", {}}, Dump};

}  // namespace cli
