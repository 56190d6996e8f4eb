#include "platform/file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "platform/dos.h"
#include "platform/rewrite.h"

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
    case EISDIR:
    case files::kNotRegular: return 5;
    case files::kFolderReadOnly: return kDosWriteProtected;
    case ENOSPC: return 0x27;
    default: return 0x1F;  // general failure
    }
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

int FlagsOf(DosFile::Mode mode) {
    switch (mode) {
    case DosFile::Mode::Create: return O_RDWR | O_CREAT | O_TRUNC;
    case DosFile::Mode::ReadOnly: return O_RDONLY;
    case DosFile::Mode::WriteOnly: return O_WRONLY;
    case DosFile::Mode::ReadWrite: return O_RDWR;
    }
    return O_RDONLY;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

bool DosFile::Failed(int error) const {
    error_ = DosErrorOf(error);
    return false;
}

bool DosFile::Open(std::string_view dosPath, Mode mode) {
    Close();
    const auto host = dos::HostPath(dosPath);
    if (!host) {
        error_ = MissingFileError(dosPath);
        return false;
    }
    int error = 0;
    file_ = files::OpenRegular(*host, FlagsOf(mode), files::kNoLimit, error);
    if (!file_.IsOpen()) {
        error_ = error == ENOENT ? MissingFileError(dosPath) : DosErrorOf(error);
        return false;
    }
    if (!files::PlaceOf(*host, place_, error)) {
        file_.Close();
        return Failed(error);
    }
    dosPath_ = dos::FExpand(dosPath);  // the current folder may change while it is open
    mode_ = mode;
    error_ = 0;
    return true;
}

void DosFile::Close() {
    file_.Close();
    place_ = {};
    locked_ = false;
}

long DosFile::Read(void* buffer, std::size_t count) {
    std::size_t got = 0;
    int error = 0;
    if (!files::Read(file_, buffer, count, got, error)) {
        Failed(error);
        return -1;
    }
    return static_cast<long>(got);
}

bool DosFile::Write(const void* buffer, std::size_t count) {
    // A file deleted while open would take the bytes and lose them with it.
    struct stat info {};
    if (::fstat(file_.fd(), &info) == 0 && info.st_nlink == 0) return Failed(ENOENT);
    int error = 0;
    return files::Write(file_, std::string_view(static_cast<const char*>(buffer), count), error) || Failed(error);
}

bool DosFile::Seek(std::int64_t position) {
    return ::lseek(file_.fd(), position, SEEK_SET) >= 0 || Failed(errno);
}

std::int64_t DosFile::Position() const {
    const off_t p = ::lseek(file_.fd(), 0, SEEK_CUR);
    if (p < 0) Failed(errno);
    return p;
}

std::int64_t DosFile::Size() const {
    struct stat info {};
    if (::fstat(file_.fd(), &info) != 0) {
        Failed(errno);
        return -1;
    }
    return info.st_size;
}

bool DosFile::Truncate(std::int64_t size) {
    int error = 0;
    return files::Truncate(file_, size, error) || Failed(error);
}

bool DosFile::Lock() {
    // A file renamed over this name between the open and the lock is opened again, so that
    // the lock is on the file the name leads to; a name that keeps changing is given up.
    for (int attempt = 0;; ++attempt) {
        const files::LockOutcome outcome = files::TryLock(file_);
        if (outcome == files::LockOutcome::HeldElsewhere) {
            error_ = kDosSharingViolation;
            return false;
        }
        if (StillNamed()) {
            locked_ = outcome == files::LockOutcome::Taken;
            break;
        }
        const std::string dosPath = dosPath_;
        // Opening to create again would empty the file.
        if (attempt == 3 || !Open(dosPath, mode_ == Mode::Create ? Mode::ReadWrite : mode_)) return Failed(files::kMoved);
    }
    // Only the lock's holder may judge what a crash left: nobody else is writing now.
    if (!locked_) return true;
    files::RemoveLeftovers(place_);
    int error = 0;
    return files::RecoverJournal(file_, place_, error) || Failed(error);
}

bool DosFile::Splice(std::int64_t position, std::int64_t removeCount, std::string_view insert) {
    if (!file_.IsOpen()) {
        error_ = 6;  // invalid handle
        return false;
    }
    int error = 0;
    return files::SpliceFile(file_, place_, {position, removeCount, insert}, locked_, [this] { return NameCheck(); },
                             error) ||
           Failed(error);
}

int DosFile::NameCheck() const {
    // The name as the user knows it (a link in the drive may lead elsewhere now), the name
    // in the folder held open, and that folder still inside the drive.
    const auto host = dos::HostPath(dosPath_);
    struct stat open {}, named {};
    const bool intact = host && ::fstat(file_.fd(), &open) == 0 && open.st_nlink > 0 &&
                        ::stat(host->c_str(), &named) == 0 && SameFile(open, named) &&
                        files::StillNamed(place_, file_) && dos::InsideDrive(files::PathOf(place_));
    return intact ? 0 : files::kMoved;
}

bool DosFile::Stamp(std::int64_t& size, std::int64_t& modified) const {
    struct stat info {};
    if (NameCheck() != 0 || ::fstat(file_.fd(), &info) != 0) return false;
    size = info.st_size;
    modified = std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
    return true;
}

bool DosFile::Is(std::string_view dosPath) const {
    const auto host = dos::HostPath(dosPath);
    struct stat open {}, named {};
    return file_.IsOpen() && host && ::fstat(file_.fd(), &open) == 0 && ::stat(host->c_str(), &named) == 0 &&
           SameFile(open, named);
}

bool LocksWorkIn(std::string_view dosFolder) {
    const auto host = dos::HostPath(dosFolder);
    if (!host) return true;
    const files::File folder(::open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen()) return true;
    // A folder takes an flock as a file does, where the file system has them at all.
    const bool works = files::TryLock(folder) != files::LockOutcome::Unsupported;
    ::flock(folder.fd(), LOCK_UN);
    return works;
}

FileLock FileLock::Try(const std::filesystem::path& hostPath) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        int error = 0;
        files::File file = files::OpenRegular(hostPath, O_RDONLY, files::kNoLimit, error);
        if (!file.IsOpen()) return {files::File(), error == ENOENT ? State::NoFile : State::Failed};
        if (files::TryLock(file) == files::LockOutcome::HeldElsewhere) return {files::File(), State::HeldElsewhere};
        // Locked: but is it still the file of that name, or was another renamed over it?
        struct stat open {}, named {};
        if (::fstat(file.fd(), &open) == 0 && ::stat(hostPath.c_str(), &named) == 0 && SameFile(open, named))
            return {std::move(file), State::Held};
    }
    return {files::File(), State::Failed};
}

}  // namespace platform
