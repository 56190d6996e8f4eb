/*
 * Derives from a kind's header length and record size where rows lie, how many there are and
 * whether a file can be edited, and checks table file names. Everything comes from the arguments;
 * no stream is touched.
 */
#include "tables/tablefile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

namespace tables {

namespace {

std::int64_t RecordBytes(const TableKindInfo& kind, std::int64_t fileSize) {
    // A file shorter than its header has 0 record bytes, so neither quotient nor remainder goes
    // negative.
    return std::max<std::int64_t>(fileSize - kind.HeaderLength, 0);
}

}  // namespace

std::int64_t RowOffset(const TableKindInfo& kind, std::uint32_t row) {
    return kind.HeaderLength + std::int64_t{row} * kind.RecordSize;
}

// With a 19-byte header and 57-byte records, 140 bytes leave 121 for records: 2 rows and 7 partial
// bytes.
std::uint32_t RowCount(const TableKindInfo& kind, std::int64_t fileSize) {
    if (kind.RecordSize == 0) return 0;
    const std::int64_t rows = RecordBytes(kind, fileSize) / kind.RecordSize;
    return static_cast<std::uint32_t>(std::min<std::int64_t>(rows, std::numeric_limits<std::uint32_t>::max()));
}

std::uint32_t PartialRecordBytes(const TableKindInfo& kind, std::int64_t fileSize) {
    if (kind.RecordSize == 0) return 0;
    return static_cast<std::uint32_t>(RecordBytes(kind, fileSize) % kind.RecordSize);
}

bool NeedsHeader(const TableKindInfo& kind, std::int64_t fileSize) { return fileSize < kind.HeaderLength; }

FileFit FitOf(const TableKindInfo& kind, std::span<const std::uint8_t> start, std::int64_t fileSize) {
    // Tested first: a short file is to receive a header, not to be refused for a wrong one.
    if (NeedsHeader(kind, fileSize)) return FileFit::NeedsHeader;
    if (start.size() < kind.HeaderLength ||
        std::memcmp(start.data(), kind.FileHeader.data(), kind.HeaderLength) != 0)
        return FileFit::WrongHeader;
    return RowCount(kind, fileSize) > kMaxEditableRows ? FileFit::TooManyRows : FileFit::Fits;
}

bool IsValidTableFileName(std::string_view fileName) {
    const std::size_t directoryEnd = fileName.find_last_of("\\:");
    const std::string_view name = directoryEnd == std::string_view::npos ? fileName : fileName.substr(directoryEnd + 1);
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view extension = name.substr(dot);
    // The extension runs from the first dot, so "a.b.dat" is refused, as is ".Dat".
    return dot <= 8 && (extension == ".dat" || extension == ".DAT");
}

bool IsUploadedTableName(std::string_view name) {
    // The program's own rule first, so that no upload gets a name the file dialog refuses.
    if (name.find_first_of("\\:") != std::string_view::npos || !IsValidTableFileName(name)) return false;
    const std::size_t dot = name.find('.');
    if (dot == 0) return false;
    return std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dot), [](char c) {
        const char32_t letter = platform::Cp852ToUnicode(static_cast<std::uint8_t>(c));
        // U+00C0 to U+017F are accented Latin letters, apart from the multiplication sign U+00D7
        // and the division sign U+00F7.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ||
               (letter >= 0xC0 && letter <= 0x17F && letter != 0xD7 && letter != 0xF7);
    });
}

}  // namespace tables
