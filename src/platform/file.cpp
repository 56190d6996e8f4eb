#include "platform/file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos.h"

namespace platform {
namespace {

int DosErrorOf(int err) {
    switch (err) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return 5;
    case ENOSPC: return 0x27;
    default: return 0x1F;  // general failure
    }
}

enum class LockOutcome : std::uint8_t { Taken, HeldElsewhere, Unsupported };

// Without waiting: a program that finds the table in use says so at once.
LockOutcome TryExclusiveLock(int fd) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? LockOutcome::HeldElsewhere : LockOutcome::Unsupported;
    }
    return LockOutcome::Taken;
}

// DOS tells a missing file (2) from a missing folder (3). A path the drive has no host file
// for (another drive, a link that leads out) fails the same way, as if it were missing.
int MissingFileError(std::string_view dosPath) {
    const std::string full = dos::FExpand(dosPath);
    const std::size_t lastSeparator = full.find_last_of('\\');
    if (lastSeparator == std::string::npos) return 3;
    const std::string folder = full.substr(0, lastSeparator == 2 ? 3 : lastSeparator);  // the root keeps its '\\'
    return dos::DirectoryExists(folder) ? 2 : 3;
}

void (*spliceStepHook)(SpliceStep) = nullptr;

void Reached(SpliceStep step) {
    if (spliceStepHook) spliceStepHook(step);
}

// Copies the bytes [from, to) of `source` to the end of `target` through a buffer of fixed
// size, so that a splice needs no more memory for a large table than for a small one.
bool CopyRange(int source, std::int64_t from, std::int64_t to, int target, std::vector<char>& buffer) {
    while (from < to) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(to - from, static_cast<std::int64_t>(buffer.size())));
        const ssize_t n = ::pread(source, buffer.data(), want, from);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;  // the file shrank under us
            return false;
        }
        if (WriteAll(target, std::string_view(buffer.data(), static_cast<std::size_t>(n))) != 0) return false;
        from += n;
    }
    return true;
}

bool SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

void SetSpliceStepHook(void (*hook)(SpliceStep step)) { spliceStepHook = hook; }

DosFile::DosFile(DosFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      error_(other.error_),
      host_(std::move(other.host_)),
      locked_(std::exchange(other.locked_, false)) {}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
        host_ = std::move(other.host_);
        locked_ = std::exchange(other.locked_, false);
    }
    return *this;
}

bool DosFile::Open(std::string_view dosPath, Mode mode) {
    Close();
    auto host = dos::HostPath(dosPath);
    if (!host) {
        error_ = MissingFileError(dosPath);
        return false;
    }
    // Not blocking, so that a FIFO in a file's place is refused below instead of waiting
    // for a writer for ever.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (mode) {
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case Mode::ReadOnly: flags |= O_RDONLY; break;
    case Mode::WriteOnly: flags |= O_WRONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    }
    fd_ = ::open(host->c_str(), flags, 0644);
    if (fd_ < 0) {
        error_ = errno == ENOENT ? MissingFileError(dosPath) : DosErrorOf(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        Close();
        error_ = 5;
        return false;
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    error_ = 0;
    host_ = *host;
    return true;
}

void DosFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    locked_ = false;
}

long DosFile::Read(void* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error_ = DosErrorOf(errno);
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

bool DosFile::Write(const void* buffer, std::size_t count) {
    // A file deleted while open would take the bytes and lose them with it.
    struct stat info {};
    if (::fstat(fd_, &info) == 0 && info.st_nlink == 0) {
        error_ = DosErrorOf(ENOENT);
        return false;
    }
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error_ = DosErrorOf(errno);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool DosFile::Seek(std::int64_t position) {
    if (::lseek(fd_, position, SEEK_SET) < 0) {
        error_ = DosErrorOf(errno);
        return false;
    }
    return true;
}

std::int64_t DosFile::Position() const {
    const off_t p = ::lseek(fd_, 0, SEEK_CUR);
    if (p < 0) error_ = DosErrorOf(errno);
    return p;
}

std::int64_t DosFile::Size() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        error_ = DosErrorOf(errno);
        return -1;
    }
    return info.st_size;
}

bool DosFile::Truncate(std::int64_t size) {
    if (::ftruncate(fd_, size) != 0) {
        error_ = DosErrorOf(errno);
        return false;
    }
    return true;
}

bool DosFile::Lock() {
    const LockOutcome outcome = TryExclusiveLock(fd_);
    if (outcome == LockOutcome::HeldElsewhere) {
        error_ = kDosSharingViolation;
        return false;
    }
    locked_ = outcome == LockOutcome::Taken;
    return true;
}

bool DosFile::Splice(std::int64_t position, std::int64_t removeCount, std::string_view insert) {
    struct stat old {};
    if (fd_ < 0 || ::fstat(fd_, &old) != 0 || position < 0 || removeCount < 0 || position + removeCount > old.st_size) {
        error_ = fd_ < 0 ? 6 : 1;  // invalid handle, invalid function
        return false;
    }
    // The file itself, at the end of any links; the new one is made hidden beside it.
    std::error_code unresolved;
    std::filesystem::path named = std::filesystem::canonical(host_, unresolved);
    if (unresolved) named = host_;
    std::string pattern = (named.parent_path() / ("." + named.filename().string() + ".XXXXXX")).string();
    const int fresh = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fresh < 0) {
        error_ = DosErrorOf(errno);
        return false;
    }
    Reached(SpliceStep::Created);
    auto fail = [&] {
        error_ = DosErrorOf(errno);
        ::close(fresh);
        ::unlink(pattern.c_str());
        return false;
    };
    // Nobody else can have the new file yet: its lock is taken before its name is the table's.
    if (::fchmod(fresh, old.st_mode & 07777) != 0 || (locked_ && ::flock(fresh, LOCK_EX | LOCK_NB) != 0)) return fail();
    if (::fchown(fresh, old.st_uid, old.st_gid) != 0) {}  // only root may give a file away
    std::vector<char> buffer(64 * 1024);
    if (!CopyRange(fd_, 0, position, fresh, buffer)) return fail();
    Reached(SpliceStep::HalfWritten);
    if (WriteAll(fresh, insert) != 0 ||
        !CopyRange(fd_, position + removeCount, old.st_size, fresh, buffer))
        return fail();
    Reached(SpliceStep::Written);
    if (::fsync(fresh) != 0) return fail();
    Reached(SpliceStep::Synced);
    if (::rename(pattern.c_str(), named.c_str()) != 0) return fail();
    Reached(SpliceStep::Renamed);
    // The new name is in place; a folder that cannot be synced only makes it less durable.
    SyncFolder(named.parent_path());
    ::close(fd_);
    fd_ = fresh;
    ::lseek(fd_, 0, SEEK_SET);
    return true;
}

bool DosFile::Is(std::string_view dosPath) const {
    const auto host = dos::HostPath(dosPath);
    struct stat open {}, named {};
    return fd_ >= 0 && host && ::fstat(fd_, &open) == 0 && ::stat(host->c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

FileLock FileLock::Try(const std::filesystem::path& hostPath) {
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {-1, errno == ENOENT ? State::NoFile : State::Failed};
    if (TryExclusiveLock(fd) != LockOutcome::HeldElsewhere) return {fd, State::Held};
    ::close(fd);
    return {-1, State::HeldElsewhere};
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), state_(std::exchange(other.state_, State::NoFile)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        state_ = std::exchange(other.state_, State::NoFile);
    }
    return *this;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}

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

}  // namespace platform
