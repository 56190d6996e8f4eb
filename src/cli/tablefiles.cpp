#include "cli/tablefiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tables/rowrecord.h"
#include "tables/tablefile.h"
#include "tables/tabletext.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

std::string Cause(int error) { return std::strerror(error); }

// Closes on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    // Closing is where a full disk may show: 0 or the error.
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, std::string& problem) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0) {
        problem = "cannot read " + path + ": " + Cause(errno);
        return std::nullopt;
    }
    if (S_ISDIR(status.st_mode)) {
        problem = "cannot read " + path + ": " + Cause(EISDIR);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
        if (count == 0) return bytes;
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            problem = "cannot read " + path + ": " + Cause(errno);
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& problem) {
    std::error_code error;
    fs::path target(path);
    if (fs::is_symlink(target, error)) {
        const fs::path resolved = fs::canonical(target, error);
        if (error) {
            problem = "cannot write " + path + ": it is a symbolic link to " +
                      fs::read_symlink(target, error).string() + ", which does not exist";
            return false;
        }
        target = resolved;
    }
    const auto fail = [&](int cause) {
        problem = "cannot write " + path + ": " + Cause(cause);
        return false;
    };
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) return fail(EISDIR);
    // A device or a pipe (/dev/null, a FIFO) takes the bytes as they come.
    if (exists && !S_ISREG(existing.st_mode)) {
        Descriptor device(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
        if (device.Get() < 0) return fail(errno);
        if (int cause = WriteAll(device.Get(), bytes)) return fail(cause);
        if (int cause = device.Close()) return fail(cause);
        return true;
    }

    std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    Descriptor file(::mkstemp(temporary.data()));
    if (file.Get() < 0) return fail(errno);
    const auto discard = [&](int cause) {
        ::unlink(temporary.c_str());
        return fail(cause);
    };
    // mkstemp makes the file private; a new file gets what the umask allows, as any other.
    mode_t mode = existing.st_mode & 07777;
    if (!exists) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(file.Get(), mode) != 0) return discard(errno);
    if (int cause = WriteAll(file.Get(), bytes)) return discard(cause);
    if (::fsync(file.Get()) != 0) return discard(errno);
    if (int cause = file.Close()) return discard(cause);
    if (::rename(temporary.c_str(), target.c_str()) != 0) return discard(errno);
    return true;
}

std::span<const std::uint8_t> AsBytes(std::string_view bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

tables::TableKind KindOfFolderOf(const std::string& path) {
    return tables::KindOfFolder(fs::absolute(fs::path(path)).parent_path().filename().string());
}

std::optional<TableFile> ReadTable(const std::string& path, std::string& problem) {
    auto bytes = ReadWholeFile(path, problem);
    if (!bytes) return std::nullopt;
    tables::TableKind kind = tables::KindOfHeader(AsBytes(*bytes));
    if (kind == tables::tkNone) kind = KindOfFolderOf(path);
    if (kind == tables::tkNone) {
        problem = path + ": no table header, and not in a table folder (TABELA, SEMAFOR, MERITVE)";
        return std::nullopt;
    }
    if (bytes->size() < tables::KindInfo(kind).HeaderLength) {
        problem = path + ": shorter than the header of its kind";
        return std::nullopt;
    }
    return TableFile{path, std::move(*bytes), kind};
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
