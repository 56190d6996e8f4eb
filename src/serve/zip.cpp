/*
 * Writes a ZIP archive in memory, without compression. Each entry is a local header, its name and
 * its bytes; the central directory, gathered on the way, follows them, and an end record closes
 * the archive. Names are written as given, so callers pass them through ZipSafeName first if they
 * need it.
 */
#include "serve/zip.h"

#include <zlib.h>

#include <cstdint>

namespace serve {

namespace {

// Low byte first, as ZIP wants its numbers: 0x0102 is written as 02 01.
void Put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}
void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

}  // namespace

std::string ZipArchive(const std::vector<ZipEntry>& entries) {
    std::string archive, directory;
    // A DOS date packs years since 1980, month and day: 1980 + 46 is 2026. Fixed date and time
    // make equal entries give equal archives.
    constexpr std::uint32_t kUtf8Names = 1 << 11, kDosDate = (46 << 9) | (1 << 5) | 1;  // 2026-01-01
    for (const ZipEntry& entry : entries) {
        // Taken before the header is added, as the directory points to where the entry's local
        // header starts.
        const auto offset = static_cast<std::uint32_t>(archive.size());
        const auto size = static_cast<std::uint32_t>(entry.bytes.size());
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(entry.bytes.data()), static_cast<uInt>(entry.bytes.size())));
        // The run of fields that both headers share, in the same order, built once.
        std::string common;
        Put16(common, 20);  // version needed
        Put16(common, kUtf8Names);
        Put16(common, 0);  // stored
        Put16(common, 0);  // time
        Put16(common, kDosDate);
        Put32(common, crc);
        // Stored bytes are not compressed, so the compressed and the full size are the same.
        Put32(common, size);
        Put32(common, size);
        Put16(common, static_cast<std::uint32_t>(entry.name.size()));
        Put16(common, 0);  // extra
        Put32(archive, 0x04034B50);
        archive += common + entry.name + entry.bytes;
        Put32(directory, 0x02014B50);
        Put16(directory, 20);  // made by
        directory += common;
        Put16(directory, 0);  // comment
        Put16(directory, 0);  // disk
        Put16(directory, 0);  // internal attributes
        Put32(directory, 0);  // external attributes
        Put32(directory, offset);
        directory += entry.name;
    }
    const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    Put32(archive, 0x06054B50);
    Put16(archive, 0);
    Put16(archive, 0);
    // Entries on this disk, then in total; with a single disk they are equal.
    Put16(archive, static_cast<std::uint32_t>(entries.size()));
    Put16(archive, static_cast<std::uint32_t>(entries.size()));
    Put32(archive, static_cast<std::uint32_t>(directory.size()));
    Put32(archive, directoryOffset);
    Put16(archive, 0);
    return archive;
}

// Separators, colons and control characters become _, as does a leading dot: "../a" gives "_._a".
// Bytes above 0x7F stay, so UTF-8 names survive.
std::string ZipSafeName(std::string_view name) {
    std::string safe;
    for (const char c : name) {
        const bool unsafe = c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        safe += unsafe || (safe.empty() && c == '.') ? '_' : c;
    }
    return safe.empty() ? "_" : safe;
}

}  // namespace serve
