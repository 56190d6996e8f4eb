/*
 * Reads host files whole or just their first bytes, writes them through a temporary file, and
 * decides which kind of table a file holds. Reads go through ReadableFile, which owns the
 * descriptor and turns a failure into a message. An AtomicFile is opened, written and then
 * committed, in that order; its destructor removes a temporary that was not committed. ReadTable
 * and IdentifyTable share KindOf, so both judge a file by the same header, folder and length
 * tests.
 */
#include "cli/tablefiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file.h"
#include "tables/tabletext.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

std::string Cause(int error) { return std::strerror(error); }

// A file opened for reading, closed on every way out; a folder is refused as one.
class ReadableFile {
public:
    ReadableFile(const std::string& path, std::string& problem) : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat status {};
        // size_ stays -1 unless both calls succeed and the path is no folder, and IsOpen tests
        // just that. A folder can be opened with O_RDONLY, so it has to be refused here.
        if (fd_ < 0 || ::fstat(fd_, &status) != 0) Fail(errno, problem);
        else if (S_ISDIR(status.st_mode)) Fail(EISDIR, problem);
        else size_ = status.st_size;
    }
    ~ReadableFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    bool IsOpen() const { return size_ >= 0; }
    std::int64_t Size() const { return size_; }
    // The bytes read into `buffer`, 0 at the end; -1 with `problem` set.
    ssize_t Read(char* buffer, std::size_t count, std::string& problem) {
        for (;;) {
            const ssize_t read = ::read(fd_, buffer, count);
            if (read >= 0) return read;
            // EINTR means a signal came before any byte did, so the read is repeated.
            if (errno != EINTR) {
                Fail(errno, problem);
                return -1;
            }
        }
    }

private:
    void Fail(int cause, std::string& problem) {
        problem = "cannot read " + path_ + ": " + Cause(cause);
        size_ = -1;
    }

    std::string path_;
    int fd_;
    std::int64_t size_ = -1;
};

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, std::string& problem) {
    ReadableFile file(path, problem);
    if (!file.IsOpen()) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    // Reads until a read gives 0 bytes instead of trusting Size(), so a pipe or a file that grows
    // meanwhile is still read to its end.
    for (;;) {
        const ssize_t count = file.Read(buffer, sizeof buffer, problem);
        if (count < 0) return std::nullopt;
        if (count == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

// Leaves neither descriptor nor temporary behind, so the destructor has nothing to do and later
// Write and Commit calls return false with this message kept. The cause comes by value because
// close and unlink may change errno.
bool AtomicFile::Fail(int cause, std::string& problem) {
    problem = "cannot write " + path_ + ": " + Cause(cause);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    return false;
}

bool AtomicFile::Open(const std::string& path, std::string& problem) {
    path_ = path;
    std::error_code error;
    fs::path target(path);
    // rename replaces the name it is given, so a link is resolved first; otherwise the link itself
    // would become a regular file.
    if (fs::is_symlink(target, error)) {
        const fs::path resolved = fs::canonical(target, error);
        if (error) {
            problem = "cannot write " + path + ": it is a symbolic link to " +
                      fs::read_symlink(target, error).string() + ", which does not exist";
            return false;
        }
        target = resolved;
    }
    target_ = target.string();
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) return Fail(EISDIR, problem);
    // A device or pipe cannot be replaced by a rename: it is opened in place, and the empty
    // temporary_ tells Commit to skip fsync and rename.
    if (exists && !S_ISREG(existing.st_mode)) {
        fd_ = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        return fd_ >= 0 || Fail(errno, problem);
    }
    // The temporary lies in the target's folder because rename works only within one file system.
    // For data/a.txt the template is data/.a.txt.XXXXXX, and mkstemp writes the chosen name back
    // into it.
    temporary_ = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    fd_ = ::mkstemp(temporary_.data());
    if (fd_ < 0) {
        const int cause = errno;
        temporary_.clear();
        return Fail(cause, problem);
    }
    // mkstemp makes the file private; a new file gets what the umask allows, as any other.
    mode_t mode = existing.st_mode & 07777;
    if (!exists) {
        // The umask can be read only by setting it, so the second call puts it back. A mask of 022
        // gives 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    return ::fchmod(fd_, mode) == 0 || Fail(errno, problem);
}

bool AtomicFile::Flush(std::string& problem) {
    if (int cause = platform::WriteAll(fd_, buffer_)) return Fail(cause, problem);
    buffer_.clear();
    return true;
}

bool AtomicFile::Write(std::string_view bytes, std::string& problem) {
    if (fd_ < 0) return false;
    buffer_ += bytes;
    // Bytes gather until at least 65536 are waiting; Commit flushes the rest, so a write error may
    // show up only there.
    return buffer_.size() < 65536 || Flush(problem);
}

bool AtomicFile::Commit(std::string& problem) {
    if (fd_ < 0 || !Flush(problem)) return false;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (!temporary_.empty() && ::fsync(fd_) != 0) return Fail(errno, problem);
    const int closed = ::close(fd_);
    // Reset before the result is tested, so that Fail does not close the same descriptor a second
    // time.
    fd_ = -1;
    if (closed != 0) return Fail(errno, problem);
    if (temporary_.empty()) return true;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return Fail(errno, problem);
    temporary_.clear();
    return true;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& problem) {
    AtomicFile file;
    return file.Open(path, problem) && file.Write(bytes, problem) && file.Commit(problem);
}

std::span<const std::uint8_t> AsBytes(std::string_view bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// Made absolute first, so that a bare file name is judged by the current folder.
tables::TableKind KindOfFolderOf(const std::string& path) {
    return tables::KindOfFolder(fs::absolute(fs::path(path)).parent_path().filename().string());
}

namespace {

// The kind of a table file from its first bytes and its folder, checking its length.
std::optional<tables::TableKind> KindOf(const std::string& path, std::string_view head, std::int64_t size,
                                        std::string& problem) {
    tables::TableKind kind = tables::KindOfHeader(AsBytes(head));
    if (kind == tables::tkNone) kind = KindOfFolderOf(path);
    if (kind == tables::tkNone) {
        problem = path + ": no table header, and not in a table folder (TABELA, SEMAFOR, MERITVE)";
        return std::nullopt;
    }
    if (size < tables::KindInfo(kind).HeaderLength) {
        problem = path + ": shorter than the header of its kind";
        return std::nullopt;
    }
    return kind;
}

}  // namespace

std::optional<TableFile> ReadTable(const std::string& path, std::string& problem) {
    auto bytes = ReadWholeFile(path, problem);
    if (!bytes) return std::nullopt;
    const auto kind = KindOf(path, *bytes, static_cast<std::int64_t>(bytes->size()), problem);
    if (!kind) return std::nullopt;
    return TableFile{path, std::move(*bytes), *kind};
}

std::optional<TableFile> IdentifyTable(const std::string& path, std::string& problem) {
    ReadableFile file(path, problem);
    if (!file.IsOpen()) return std::nullopt;
    char head[256];  // more than any kind's header
    const ssize_t count = file.Read(head, sizeof head, problem);
    if (count < 0) return std::nullopt;
    // The length test needs the size of the whole file, since head holds at most its first 256
    // bytes.
    const auto kind = KindOf(path, std::string_view(head, static_cast<std::size_t>(count)), file.Size(), problem);
    if (!kind) return std::nullopt;
    return TableFile{path, {}, *kind};
}

}  // namespace cli
