#include "cli/tablefiles.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <system_error>

#include "tables/rowrecord.h"
#include "tables/tablefile.h"
#include "tables/tabletext.h"

namespace cli {

namespace fs = std::filesystem;

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(bytes).str();
}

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

namespace {

std::uint16_t CommentField(tables::TableKind kind) {
    switch (kind) {
    case tables::tkGeneral: return static_cast<std::uint16_t>(tables::GeneralField::Komentar);
    case tables::tkTrafficLight: return static_cast<std::uint16_t>(tables::TrafficLightField::Komentar);
    default: return static_cast<std::uint16_t>(tables::MeasurementField::Komentar);
    }
}

}  // namespace

std::string_view CommentOf(const TableFile& table, std::uint32_t row) {
    const auto& info = tables::KindInfo(table.kind);
    const auto bytes = AsBytes(table.bytes);
    if (row == 0 || row > tables::RowCount(info, static_cast<std::int64_t>(bytes.size()))) return {};
    const auto record = bytes.subspan(static_cast<std::size_t>(tables::RowOffset(info, row - 1u)), info.RecordSize);
    return tables::FieldText(record, tables::FieldItem(table.kind, CommentField(table.kind)));
}

}  // namespace cli
