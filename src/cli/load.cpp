// dronvik load TEXT FILE: the table file back from its text.
#include <filesystem>
#include <ostream>
#include <variant>

#include "app/opentable.h"
#include "cli/tablefiles.h"
#include "cli/tool.h"
#include "tables/tabletext.h"

namespace cli {

int Load(const Arguments& args, std::ostream&, std::ostream& err) {
    if (args.size() != 2) return Usage(err);
    const std::string &textPath = args[0], &path = args[1];
    const auto text = ReadWholeFile(textPath);
    if (!text) {
        err << textPath << ": cannot be read\n";
        return kUnusable;
    }
    const auto result = tables::LoadTable(*text);
    if (const auto* error = std::get_if<tables::LoadError>(&result)) {
        err << textPath << ':' << error->line << ": " << error->message << '\n';
        return kUnusable;
    }
    if (!app::IsValidTableFileName(std::filesystem::path(path).filename().string())) {
        err << path << ": the workbench opens only names of up to 8 characters ending in .dat or .DAT\n";
        return kUnusable;
    }
    const auto& table = std::get<tables::LoadedTable>(result);
    if (const tables::TableKind folder = KindOfFolderOf(path); folder != tables::tkNone && folder != table.kind)
        err << path << ": warning: a " << tables::KindName(table.kind) << " table in the folder of "
            << tables::KindName(folder) << " tables\n";
    if (!WriteWholeFile(path, table.bytes)) {
        err << path << ": cannot be written\n";
        return kUnusable;
    }
    return kClean;
}

}  // namespace cli
