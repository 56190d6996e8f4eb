// The page's upload of a table into a table folder of drive C: (page/dronvik.js calls it).
#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <span>
#include <filesystem>
#include <string>

#include "platform/dos.h"
#include "platform/file.h"
#include "tables/tabletext.h"

namespace {

// An upload keeps its name when DOS could have given it: up to eight letters, digits,
// '_' or '-', then ".DAT".
bool IsTableName(const std::string& name) {
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 8 || name.substr(dot) != ".DAT") return false;
    return std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dot), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-';
    });
}

std::string StoreTable(const std::string& folder, std::string name, std::span<const std::uint8_t> bytes) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    if (!IsTableName(name)) return name + " ni ime tabele (do 8 črk ali številk in .DAT).";
    const tables::TableKind kind = tables::KindOfFolder(folder);
    if (kind == tables::tkNone) return folder + " ni mapa s tabelami.";
    if (tables::KindOfHeader(bytes) != kind) return name + " ni tabela mape " + folder + ": ni shranjena.";
    // Written beside and then renamed, so that a full store leaves the old table as it was.
    const std::string path = "C:\\DRONVIK\\" + folder + "\\" + name;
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
