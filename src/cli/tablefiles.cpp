/*
 * Reads table files, tells their kind and writes files. ReadTable loads a whole table and
 * IdentifyTable just its head; both let KindOf decide the kind. An AtomicFile is used in the order
 * Open, Write as often as needed, Commit, and WriteWholeFile is that sequence for bytes already at
 * hand. ReplaceTable leaves the replacing to the platform's ReplaceWhole instead.
 */
#include "cli/tablefiles.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rewrite.h"
#include "tables/tabletext.h"

namespace cli {

namespace fs = std::filesystem;

namespace files = platform::files;

namespace {

std::string Cause(int error) { return files::ErrorText(error); }

// A file opened for reading, refused unless it is a regular file of at most `limit` bytes.
class ReadableFile {
public:
    // A failed open shows as IsOpen() being false, with `problem` set; callers test that before
    // they read.
    ReadableFile(const std::string& path, std::int64_t limit, std::string& problem) : path_(path) {
        int error = 0;
        file_ = files::OpenRegular(path, O_RDONLY, limit, error);
        if (!file_.IsOpen()) Fail(error, problem);
    }

    bool IsOpen() const { return file_.IsOpen(); }
    // A failed fstat counts as size 0, which KindOf then refuses as shorter than the header.
    std::int64_t Size() const {
        struct stat status {};
        return ::fstat(file_.fd(), &status) == 0 ? status.st_size : 0;
    }
    // The bytes read into `buffer`, fewer at the end; -1 with `problem` set.
    ssize_t Read(char* buffer, std::size_t count, std::string& problem) {
        std::size_t got = 0;
        int error = 0;
        if (files::Read(file_, buffer, count, got, error)) return static_cast<ssize_t>(got);
        Fail(error, problem);
        return -1;
    }
    bool ReadRest(std::string& bytes, std::string& problem) {
        int error = 0;
        if (files::ReadRest(file_, bytes, error)) return true;
        Fail(error, problem);
        return false;
    }

private:
    void Fail(int cause, std::string& problem) { problem = "cannot read " + path_ + ": " + Cause(cause); }

    std::string path_;
    files::File file_;
};

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, std::string& problem, std::int64_t limit) {
    ReadableFile file(path, limit, problem);
    std::string bytes;
    if (!file.IsOpen() || !file.ReadRest(bytes, problem)) return std::nullopt;
    return bytes;
}

namespace {

// A link to nothing is refused: writing would put a file in the link's place.
bool IsDanglingLink(const std::string& path, std::string& problem) {
    std::error_code error;
    const fs::path target(path);
    // is_symlink looks at the path itself while exists follows the link. A path where nothing
    // exists yet is no link, so new files can still be made.
    if (!fs::is_symlink(target, error) || fs::exists(target, error)) return false;
    problem = "cannot write " + path + ": it is a symbolic link to " + fs::read_symlink(target, error).string() +
              ", which does not exist";
    return true;
}

}  // namespace

// Ends the whole write, not just the failed step, and returns false so that a step can be written
// as `step || Fail(...)`.
bool AtomicFile::Fail(int cause, std::string& problem) {
    problem = "cannot write " + path_ + ": " + Cause(cause);
    replacement_.Abandon();
    device_.Close();
    return false;
}

bool AtomicFile::Open(const std::string& path, std::string& problem) {
    path_ = path;
    if (IsDanglingLink(path, problem)) return false;
    const fs::path target(path);
    struct stat existing {};
    // stat follows links, so a link to a directory or a device is treated as what it points to.
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) return Fail(EISDIR, problem);
    int cause = 0;
    // Something like /dev/null or a pipe is written directly: a replacement would put a regular
    // file where the device was.
    if (exists && !S_ISREG(existing.st_mode)) {
        device_ = files::OpenOutputDevice(path, cause);
        return device_.IsOpen() || Fail(cause, problem);
    }
    // A symbolic link is written through: the place is its target's.
    return (files::PlaceOf(target, place_, cause) && replacement_.Begin(place_, exists ? &existing : nullptr, cause)) ||
           Fail(cause, problem);
}

bool AtomicFile::Flush(std::string& problem) {
    int cause = 0;
    if (!files::Write(Output(), buffer_, cause)) return Fail(cause, problem);
    buffer_.clear();
    return true;
}

bool AtomicFile::Write(std::string_view bytes, std::string& problem) {
    // `problem` stays as it is here, so the message of an earlier failure is kept.
    if (!Output().IsOpen()) return false;
    buffer_ += bytes;
    // True means the bytes were taken, not that they are written: 65,000 waiting bytes and 1,000
    // new ones go out together as 66,000, while less than 65,536 waits. A write error may
    // therefore first show in a later Write or in Commit.
    return buffer_.size() < 65536 || Flush(problem);
}

bool AtomicFile::Commit(std::string& problem) {
    // Whatever is still in the buffer has to go out first, or the end of the file would be lost.
    if (!Output().IsOpen() || !Flush(problem)) return false;
    int cause = 0;
    // A device already has its bytes after the flush; there is nothing to move into place.
    if (device_.IsOpen()) {
        device_.Close();
        return true;
    }
    return replacement_.Commit(nullptr, cause) || Fail(cause, problem);
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& problem) {
    AtomicFile file;
    return file.Open(path, problem) && file.Write(bytes, problem) && file.Commit(problem);
}

bool ReplaceTable(const std::string& path, std::string_view bytes, std::string& problem) {
    if (IsDanglingLink(path, problem)) return false;
    int cause = 0;
    if (files::ReplaceWhole(path, bytes, cause)) return true;
    problem = "cannot write " + path + ": " + Cause(cause);
    return false;
}

// A view, not a copy: it is valid just as long as the bytes behind it.
std::span<const std::uint8_t> AsBytes(std::string_view bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

tables::TableKind KindOfFolderOf(const std::string& path) {
    // Made absolute first, because a bare file name has no parent folder: "x" with /work/SEMAFOR
    // as the current directory gives SEMAFOR.
    return tables::KindOfFolder(fs::absolute(fs::path(path)).parent_path().filename().string());
}

namespace {

// The kind of a table file from its first bytes and its folder, checking its length.
std::optional<tables::TableKind> KindOf(const std::string& path, std::string_view head, std::int64_t size,
                                        std::string& problem) {
    // The header goes before the folder, so a table with a known header keeps its kind wherever it
    // is stored.
    tables::TableKind kind = tables::KindOfHeader(AsBytes(head));
    if (kind == tables::tkNone) kind = KindOfFolderOf(path);
    if (kind == tables::tkNone) {
        problem = path + ": no table header, and not in a table folder (TABELA, SEMAFOR, MERITVE)";
        return std::nullopt;
    }
    // Compares the size of the file, not of `head`, which may be just its first bytes.
    if (size < tables::KindInfo(kind).HeaderLength) {
        problem = path + ": shorter than the header of its kind";
        return std::nullopt;
    }
    return kind;
}

}  // namespace

std::optional<TableFile> ReadTable(const std::string& path, std::string& problem) {
    auto bytes = ReadWholeFile(path, problem, kLargestTable);
    if (!bytes) return std::nullopt;
    const auto kind = KindOf(path, *bytes, static_cast<std::int64_t>(bytes->size()), problem);
    if (!kind) return std::nullopt;
    // The bytes are moved out last, since KindOf looks at them through a view.
    return TableFile{path, std::move(*bytes), *kind};
}

// Leaves the bytes of the result empty, for callers that read the table from its path, as
// SimulateRun does.
std::optional<TableFile> IdentifyTable(const std::string& path, std::string& problem) {
    ReadableFile file(path, kLargestTable, problem);
    if (!file.IsOpen()) return std::nullopt;
    char head[256];  // more than any kind's header
    const ssize_t count = file.Read(head, sizeof head, problem);
    if (count < 0) return std::nullopt;
    // The view ends at `count`, so that for a short file the unfilled rest of `head` is not looked
    // at.
    const auto kind = KindOf(path, std::string_view(head, static_cast<std::size_t>(count)), file.Size(), problem);
    if (!kind) return std::nullopt;
    return TableFile{path, {}, *kind};
}

}  // namespace cli
