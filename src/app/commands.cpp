#include "app/commands.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <system_error>

#include "app/opentable.h"
#include "platform/cp852.h"
#include "runner/tablecheck.h"
#include "tables/tabletext.h"

namespace app {

namespace {

namespace fs = std::filesystem;

constexpr int kClean = 0, kFindings = 1, kUnusable = 2;

constexpr std::string_view kUsage =
    "usage: dronvik dump FILE\n"
    "       dronvik load TEXT FILE\n"
    "       dronvik check FILE\n"
    "       dronvik run FILE [--for SECONDS] [--inputs HEX] [--adc VOLTS] [--stop-at SECONDS] [--log FILE]\n";

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(bytes).str();
}

// Writes beside the target and renames, so a failure never leaves a half-written file.
bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    const fs::path target(path);
    fs::path temporary = target;
    temporary.replace_filename("." + target.filename().string() + ".part");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) fs::remove(temporary, error);
    return !error;
}

std::span<const std::uint8_t> AsBytes(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

tables::TableKind KindOfFolderOf(const std::string& path) {
    return tables::KindOfFolder(fs::absolute(fs::path(path)).parent_path().filename().string());
}

// A table file read whole with its kind: from its header, else from its folder.
struct TableFile {
    std::string bytes;
    tables::TableKind kind = tables::tkNone;
};

std::optional<TableFile> ReadTable(const std::string& path, std::ostream& err) {
    auto bytes = ReadWholeFile(path);
    if (!bytes) {
        err << path << ": cannot be read\n";
        return std::nullopt;
    }
    tables::TableKind kind = tables::KindOfHeader(AsBytes(*bytes));
    if (kind == tables::tkNone) kind = KindOfFolderOf(path);
    if (kind == tables::tkNone) {
        err << path << ": no table header, and not in a table folder (TABELA, SEMAFOR, MERITVE)\n";
        return std::nullopt;
    }
    if (bytes->size() < tables::KindInfo(kind).HeaderLength) {
        err << path << ": shorter than the header of its kind\n";
        return std::nullopt;
    }
    return TableFile{std::move(*bytes), kind};
}

int Dump(const std::string& path, std::ostream& out, std::ostream& err) {
    const auto table = ReadTable(path, err);
    if (!table) return kUnusable;
    out << tables::DumpTable(AsBytes(table->bytes), table->kind);
    return kClean;
}

int Load(const std::string& textPath, const std::string& path, std::ostream& err) {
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
    if (!IsValidTableFileName(fs::path(path).filename().string())) {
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

int Check(const std::string& path, std::ostream& out, std::ostream& err) {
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

int Usage(std::ostream& err) {
    err << kUsage;
    return kUnusable;
}

}  // namespace

bool IsTableCommand(std::string_view word) {
    return word == "dump" || word == "load" || word == "check" || word == "run";
}

int RunTableCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return Usage(err);
    const std::string& command = args[0];
    if (command == "dump" && args.size() == 2) return Dump(args[1], out, err);
    if (command == "load" && args.size() == 3) return Load(args[1], args[2], err);
    if (command == "check" && args.size() == 2) return Check(args[1], out, err);
    return Usage(err);
}

}  // namespace app
