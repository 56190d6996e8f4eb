#pragma once
// Host files as the tools read and write them: whole, replaced atomically, and every
// failure said with its cause ("cannot read X: No such file or directory").
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/hostfile.h"
#include "tables/tablekinds.h"

namespace cli {

// The largest files the tools read: a table of 2^20 rows of the longest kind, and its text
// (a row's line and its line of hidden bytes take less than four times its record).
inline constexpr std::int64_t kLargestTable = 256 + (std::int64_t{1} << 20) * 135;
inline constexpr std::int64_t kLargestTableText = 4 * kLargestTable;

// Nothing, with `problem` set, when the file cannot be read: what is not a regular file
// (a folder, a FIFO, a device) or has more than `limit` bytes is refused before reading.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string& problem,
                                         std::int64_t limit = kLargestTableText);

// A file written piece by piece beside its target and renamed over it by Commit, so a
// failure never leaves a half-written file. A target that exists keeps its permissions;
// a symbolic link is written through to the file it names; a device or a pipe (/dev/null,
// a FIFO) takes the bytes as they come. Each step is false, with `problem` set, on
// failure; a file not committed is removed.
class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool Open(const std::string& path, std::string& problem);
    bool Write(std::string_view bytes, std::string& problem);
    bool Commit(std::string& problem);

private:
    bool Fail(int cause, std::string& problem);
    bool Flush(std::string& problem);
    const platform::files::File& Output() const { return device_.IsOpen() ? device_ : replacement_.file(); }

    std::string path_;
    platform::files::Place place_;
    platform::files::Replacement replacement_;  // not begun for a device
    platform::files::File device_;
    std::string buffer_;  // written in large pieces, not line by line
};

// The whole file at once, as AtomicFile writes it.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& problem);

// A table file's bytes replaced by `bytes` as a workbench would: only a regular file (or
// none yet), its owner and hard links kept (platform/rewrite.h), copies a crash left beside
// it removed. The caller holds the table's lock.
bool ReplaceTable(const std::string& path, std::string_view bytes, std::string& problem);

std::span<const std::uint8_t> AsBytes(std::string_view bytes);

// The kind whose folder (TABELA, SEMAFOR, MERITVE) holds `path`, else tkNone.
tables::TableKind KindOfFolderOf(const std::string& path);

// A table file read whole with its kind: from its header, else from its folder.
struct TableFile {
    std::string path;
    std::string bytes;
    tables::TableKind kind = tables::tkNone;
};

// Nothing, with `problem` set, when the file is no table.
std::optional<TableFile> ReadTable(const std::string& path, std::string& problem);
// The same from the header alone: `bytes` stays empty, the rows stay in the file.
std::optional<TableFile> IdentifyTable(const std::string& path, std::string& problem);

}  // namespace cli
