// dronvik dump FILE: a table as text (docs/tabletext.md).
#include <ostream>

#include "cli/tablefiles.h"
#include "cli/tool.h"
#include "tables/tabletext.h"

namespace cli {

int Dump(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) return Usage(err);
    const auto table = ReadTable(args[0], err);
    if (!table) return kUnusable;
    out << tables::DumpTable(AsBytes(table->bytes), table->kind);
    return kClean;
}

}  // namespace cli
