// The page's upload of a table into a table folder of drive C: (page/dronvik.js calls it).
#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/cp852.h"
#include "platform/dos.h"
#include "platform/file.h"
#include "tables/tabletext.h"

namespace {

// An upload keeps its name when DOS could have given it: up to eight letters (those of the
// code page too), digits, '_' or '-', then ".DAT" in any case. `name` is in code page 852.
bool IsTableName(std::string_view name) {
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot > 8 || name.size() != dot + 4) return false;
    const std::string_view extension = name.substr(dot + 1);
    if (!std::equal(extension.begin(), extension.end(), "DAT", [](char a, char b) { return std::toupper(a) == b; }))
        return false;
    return std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dot), [](char c) {
        const char32_t letter = platform::Cp852ToUnicode(static_cast<std::uint8_t>(c));
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ||
               (letter >= 0xC0 && letter <= 0x17F && letter != 0xD7 && letter != 0xF7);
    });
}

std::string StoreTable(const std::string& folder, const std::string& name, std::span<const std::uint8_t> bytes) {
    const std::string dosName = platform::Utf8ToCp852(name);
    if (!IsTableName(dosName)) return name + " ni ime tabele (do 8 črk ali številk in .DAT).";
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
