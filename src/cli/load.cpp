// dronvik load TEXT FILE: the table file back from its text.
#include <filesystem>
#include <ostream>
#include <variant>

#include "cli/tablefiles.h"
#include "cli/tool.h"
#include "platform/file.h"
#include "tables/tablefile.h"
#include "tables/tabletext.h"

namespace cli {

namespace {

// Checks everything it can before touching the table file, so a refused text or name leaves the
// old table as it was. Both operands are indexed without a check, relying on the operand counts in
// kLoadTool.
int Load(const Tool& tool, const Invocation& given, std::ostream&, std::ostream& err) {
    const std::string &textPath = given.operands[0], &path = given.operands[1];
    std::string problem;
    const auto text = ReadWholeFile(textPath, problem);
    if (!text) {
        err << Prefix(tool.info) << problem << '\n';
        return kUnusable;
    }
    const auto result = tables::LoadTable(WithoutByteOrderMark(*text));
    // Written as path:line: message, pointing into the text file rather than the table.
    if (const auto* error = std::get_if<tables::LoadError>(&result)) {
        err << textPath << ':' << error->line << ": " << error->message << '\n';
        return kUnusable;
    }
    // Only the last component of the path is held to the naming rule; the folders may have any
    // names.
    if (!tables::IsValidTableFileName(std::filesystem::path(path).filename().string())) {
        err << Prefix(tool.info) << path
            << ": the workbench opens only names of up to 8 characters ending in .dat or .DAT\n";
        return kUnusable;
    }
    const auto& table = std::get<tables::LoadedTable>(result);
    // Only a warning: the table is still written, and a folder that stands for no kind is not
    // remarked on.
    if (const tables::TableKind folder = KindOfFolderOf(path); folder != tables::tkNone && folder != table.kind)
        err << Prefix(tool.info) << path << ": warning: a " << tables::KindName(table.kind)
            << " table in the folder of " << tables::KindName(folder) << " tables\n";
    // A workbench that has the table open would go on writing rows at the places it saw.
    const platform::FileLock lock = platform::FileLock::Try(path);
    // Only a lock held elsewhere stops the load. The lock object lives to the end of the function,
    // so it spans the replacement below.
    if (lock.state() == platform::FileLock::State::HeldElsewhere) {
        err << Prefix(tool.info) << path << ": the table is open in a workbench; close it there first\n";
        return kUnusable;
    }
    if (!ReplaceTable(path, table.bytes, problem)) {
        err << Prefix(tool.info) << problem << '\n';
        return kUnusable;
    }
    return kClean;
}

}  // namespace

const Tool kLoadTool{{"load", "TEXT FILE", 2, 2, "writes the table file FILE from its text", {}}, Load};

}  // namespace cli
