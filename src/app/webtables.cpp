// The page's upload of a table into a table folder of drive C: (page/dronvik.js calls it),
// and the file of the active table window, which the class server's hand-in sends.
#include <emscripten.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "app/app.h"
#include "platform/cp852.h"
#include "platform/dos.h"
#include "platform/file.h"
#include "tables/tablefile.h"
#include "tables/tabletext.h"
#include "tables/tablewindow.h"

namespace {

std::string StoreTable(const std::string& folder, const std::string& name, std::span<const std::uint8_t> bytes) {
    const std::string dosName = platform::Utf8ToCp852(name);
    if (!tables::IsUploadedTableName(dosName)) return name + " ni ime tabele (do 8 črk ali številk in .DAT).";
    const tables::TableKind kind = tables::KindOfFolder(folder);
    if (kind == tables::tkNone) return folder + " ni mapa s tabelami.";
    if (tables::KindOfHeader(bytes) != kind) return name + " ni tabela mape " + folder + ": ni shranjena.";
    // Written beside and then renamed, so that a full store leaves the old table as it was.
    const std::string path = "C:\\DRONVIK\\" + folder + "\\" + dosName;
    const auto target = platform::dos::HostPath(path), written = platform::dos::HostPath(path + "$");
    if (!target || !written) return "Tabele " + name + " ni mogoče shraniti.";
    platform::DosFile file;
    const bool stored = file.Open(path + "$", platform::DosFile::Mode::Create) && file.Write(bytes.data(), bytes.size());
    const bool full = file.LastError() == 0x27;
    file.Close();
    std::error_code ec;
    if (stored) std::filesystem::rename(*written, *target, ec);
    if (!stored || ec) {
        std::filesystem::remove(*written, ec);
        return full ? "Shramba brskalnika je polna: " + name + " ni shranjena." : "Tabele " + name + " ni mogoče shraniti.";
    }
    return {};
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* dronvik_store_table(const char* folder, const char* name,
                                                                const std::uint8_t* bytes, int size) {
    static std::string problem;
    problem = StoreTable(folder, name, std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(std::max(size, 0))));
    return problem.c_str();
}

// The file of the table in the active window on its host path, for the page's hand-in to
// read; "" when the active window is no table's.
extern "C" EMSCRIPTEN_KEEPALIVE const char* dronvik_active_table() {
    static std::string path;
    path.clear();
    auto* application = dynamic_cast<app::CardProgrammerApp*>(textui::TProgram::application);
    auto* window = textui::TProgram::deskTop ? dynamic_cast<tables::TableWindow*>(textui::TProgram::deskTop->current)
                                             : nullptr;
    if (!application || !window) return path.c_str();
    for (const tables::TableKind kind : {tables::tkGeneral, tables::tkTrafficLight, tables::tkMeasurement}) {
        if (!window->GetTableView()->WorksOn(application->StreamOf(kind))) continue;
        if (const auto host = platform::dos::HostPath(application->FileNameOf(kind))) path = host->string();
    }
    return path.c_str();
}
