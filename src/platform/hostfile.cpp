/*
 * Does the host's file work on raw descriptors: opening, whole reads and writes, locking,
 * replacing a file through a temporary copy, and appending in pieces. A failure comes back as
 * false or a closed File, with the cause in `error` as an errno value or one of this namespace's
 * own codes. A Place holds an open folder and a name in it, so later steps reach the same folder
 * even if it is renamed meanwhile. A Replacement runs from Begin through writes to Commit; until
 * the rename, Abandon can take the copy away and leave the old file as it was.
 */
#include "platform/hostfile.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <random>
#include <system_error>
#include <utility>

namespace platform::files {
namespace fs = std::filesystem;
namespace {

// Counts from 1; 0 means that no call is to fail.
int failingCall = 0;
int callsMade = 0;
bool locksUnsupported = false;

// The one place a test can fail a file call: the call then is not made.
bool Faulted() {
    // Counted even when no fault is set, so a plain run shows how many calls there are to fail.
    ++callsMade;
    // Equality makes the fault a single one: with failingCall 3, calls 1 and 2 pass, the third
    // gives EIO and the fourth is made again.
    if (failingCall == 0 || callsMade != failingCall) return false;
    errno = EIO;
    return true;
}

bool Fail(int& error, int cause) {
    error = cause;
    return false;
}

// The cause is taken by value, so a caller's errno is copied before its local File is destroyed,
// whose close could change errno.
File Refuse(int& error, int cause) {
    error = cause;
    return {};
}

// In the browser the page stores every change of the drive itself, in the task that made
// it; fsync there waits asynchronously, which a call from the page while the program sleeps
// (an upload) cannot do.
int FsyncOf(int fd) {
#ifdef __EMSCRIPTEN__
    (void)fd;
    return 0;
#else
    return ::fsync(fd);
#endif
}

// Pieces of this size bound the memory a copy or a stream takes.
constexpr std::size_t kPieceBytes = 64 * 1024;

// Inode numbers repeat from one file system to another, so the device must match too.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string RandomSuffix() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 generator{std::random_device{}()};
    // Both bounds are inclusive, and sizeof counts the closing NUL: 62 characters give 63 - 2 =
    // 61, the last index.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    // Length and alphabet must agree with IsCopyOf, or leftovers would no longer be recognised.
    std::string suffix(6, ' ');
    for (char& c : suffix) c = kLetters[pick(generator)];
    return suffix;
}

// ".NAME.XXXXXX": a copy of NAME begun beside it.
bool IsCopyOf(std::string_view entry, std::string_view name) {
    // Two dots and the name come before the suffix: for "A.TXT" it starts at 7 and the whole entry
    // has 13 characters. The length is tested first, which keeps the indexing below in range.
    const std::size_t start = name.size() + 2;
    return entry.size() == start + 6 && entry[0] == '.' && entry.substr(1, name.size()) == name &&
           entry[name.size() + 1] == '.' &&
           std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(start), entry.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

std::string ErrorText(int error) {
    switch (error) {
    case kNotRegular: return "not a regular file";
    case kTooLarge: return "too large for a table";
    case kMoved: return "the file was moved, replaced or deleted meanwhile";
    default: return std::strerror(error);
    }
}

void FailFileCall(int n) {
    failingCall = n;
    callsMade = 0;
}

int FileCallsMade() { return callsMade; }

File::~File() { Close(); }

File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept {
    // Without this test a move onto itself would close the descriptor and leave -1.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void File::Close() {
    if (fd_ >= 0) ::close(fd_);
    // A second Close then does nothing; closing the old number again could hit a file opened
    // since.
    fd_ = -1;
}

File OpenRegularAt(int folder, const std::string& name, int flags, std::int64_t limit, int& error) {
    // What is not a regular file is refused before it is opened: opening a device can act.
    struct stat info {};
    // A failed look is no refusal yet: the name may be about to be created, and otherwise openat
    // reports the cause.
    if (::fstatat(folder, name.c_str(), &info, 0) == 0 && !S_ISREG(info.st_mode))
        return Refuse(error, S_ISDIR(info.st_mode) ? EISDIR : kNotRegular);
    if (Faulted()) return Refuse(error, errno);
    // O_NONBLOCK keeps the open from waiting on a FIFO that took the name after the look above; it
    // is cleared again below. The mode counts only where `flags` ask for creation.
    File file(::openat(folder, name.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    // ENXIO is what a FIFO without a reader gives when opened for writing.
    if (!file.IsOpen()) return Refuse(error, errno == ENXIO ? kNotRegular : errno);
    // Asks the opened file itself, since the name may have changed hands between the first look
    // and the open.
    if (::fstat(file.fd(), &info) != 0) return Refuse(error, errno);
    if (!S_ISREG(info.st_mode)) return Refuse(error, S_ISDIR(info.st_mode) ? EISDIR : kNotRegular);
    if (info.st_size > limit) return Refuse(error, kTooLarge);
    ::fcntl(file.fd(), F_SETFL, ::fcntl(file.fd(), F_GETFL) & ~O_NONBLOCK);
    error = 0;
    return file;
}

File OpenRegular(const fs::path& path, int flags, std::int64_t limit, int& error) {
    return OpenRegularAt(AT_FDCWD, path.string(), flags, limit, error);
}

File OpenOutputDevice(const fs::path& path, int& error) {
    if (Faulted()) return Refuse(error, errno);
    File file(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (!file.IsOpen()) error = errno;
    return file;
}

// Fills the buffer unless the file ends first, so true with `got` below `count` means the end was
// reached. A fault counts once per Read, however many system calls it takes.
bool Read(const File& file, void* buffer, std::size_t count, std::size_t& got, int& error) {
    got = 0;
    if (Faulted()) return Fail(error, errno);
    while (got < count) {
        const ssize_t n = ::read(file.fd(), static_cast<char*>(buffer) + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(error, errno);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadRest(const File& file, std::string& bytes, int& error) {
    std::string piece(kPieceBytes, '\0');
    for (;;) {
        std::size_t got = 0;
        if (!Read(file, piece.data(), piece.size(), got, error)) return false;
        bytes.append(piece, 0, got);
        // A full piece leaves the end open: a file of exactly 65536 bytes takes a second round,
        // which gets 0.
        if (got < piece.size()) return true;
    }
}

// All or nothing, unlike Read: an end before `count` bytes is EIO. The file's own offset stays
// where it was.
bool ReadAt(const File& file, std::int64_t position, void* buffer, std::size_t count, int& error) {
    if (Faulted()) return Fail(error, errno);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(file.fd(), static_cast<char*>(buffer) + done, count - done,
                                  static_cast<off_t>(position + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail(error, n == 0 ? EIO : errno);  // shorter than it was
        done += static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

// pwrite at `position`, or write at the file's offset when it is negative.
bool WriteRaw(const File& file, std::int64_t position, std::string_view bytes, int& error) {
    while (!bytes.empty()) {
        const ssize_t n = position < 0 ? ::write(file.fd(), bytes.data(), bytes.size())
                                       : ::pwrite(file.fd(), bytes.data(), bytes.size(), static_cast<off_t>(position));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(error, errno);
        bytes.remove_prefix(static_cast<std::size_t>(n));
        // A negative position must stay as it is, as it selects write() for the remaining bytes
        // too.
        if (position >= 0) position += n;
    }
    return true;
}

bool WriteOut(const File& file, std::int64_t position, std::string_view bytes, int& error) {
    if (!Faulted()) return WriteRaw(file, position, bytes, error);
    // Half of it lands, as on a disk that fills up.
    const int cause = errno;
    // This may set `error` itself, so the cause saved above is put back afterwards.
    WriteRaw(file, position, bytes.substr(0, bytes.size() / 2), error);
    return Fail(error, cause);
}

}  // namespace

bool Write(const File& file, std::string_view bytes, int& error) { return WriteOut(file, -1, bytes, error); }

bool WriteAt(const File& file, std::int64_t position, std::string_view bytes, int& error) {
    return WriteOut(file, position, bytes, error);
}

bool Truncate(const File& file, std::int64_t size, int& error) {
    // Either side of the test leaves its cause in errno. A size beyond the end lengthens the file
    // with zeros.
    if (Faulted() || ::ftruncate(file.fd(), static_cast<off_t>(size)) != 0) return Fail(error, errno);
    return true;
}

bool Sync(const File& file, int& error) {
    if (Faulted() || FsyncOf(file.fd()) != 0) return Fail(error, errno);
    return true;
}

// The lock belongs to this opening of the file: it goes when the File closes, stays through a
// rename, and also shuts out a second opening in the same process.
LockOutcome TryLock(const File& file) {
    if (locksUnsupported) return LockOutcome::Unsupported;
    while (::flock(file.fd(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? LockOutcome::HeldElsewhere : LockOutcome::Unsupported;
    }
    return LockOutcome::Taken;
}

void PretendLocksUnsupported(bool unsupported) { locksUnsupported = unsupported; }

bool PlaceOf(const fs::path& path, Place& place, int& error) {
    std::error_code failure;
    // Links are resolved so that a later rename replaces the file a link leads to, not the link.
    // The file need not exist yet, but its folder must open below.
    const fs::path real = fs::weakly_canonical(fs::absolute(path, failure), failure);
    if (failure) return Fail(error, failure.value());
    const fs::path folder = real.has_parent_path() ? real.parent_path() : fs::path("/");
    if (Faulted()) return Fail(error, errno);
    place.folder = File(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!place.folder.IsOpen()) return Fail(error, errno);
    place.name = real.filename().string();
    place.folderPath = folder;
    return true;
}

fs::path PathOf(const Place& place) {
    std::error_code failure;
    // The link follows a folder that was renamed; where it cannot be read, the path found by
    // PlaceOf serves.
    const fs::path now = fs::read_symlink("/proc/self/fd/" + std::to_string(place.folder.fd()), failure);
    return failure ? place.folderPath : now;
}

bool StillNamed(const Place& place, const File& file) {
    struct stat open {}, named {};
    // A deleted file stays open with no links left. A symbolic link now under the name counts as
    // another file.
    return ::fstat(file.fd(), &open) == 0 && open.st_nlink > 0 &&
           ::fstatat(place.folder.fd(), place.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(open, named);
}

Replacement::~Replacement() { Abandon(); }

void Replacement::Abandon() {
    // Unlinked before the close, so the copy is still locked while its name goes. After a Commit
    // `temporary_` is empty and nothing is removed.
    if (place_ && !temporary_.empty()) ::unlinkat(place_->folder.fd(), temporary_.c_str(), 0);
    temporary_.clear();
    file_.Close();
}

bool Replacement::Begin(const Place& place, const struct stat* like, int& error) {
    Abandon();
    // Only the address is kept, so the Place must outlive the use of this Replacement.
    place_ = &place;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = "." + place.name + "." + RandomSuffix();
        // A new file gets what the umask allows, as any other; a copy takes the old one's mode.
        File file = CreateNew(place, name, like ? 0600 : 0666, error);
        if (!file.IsOpen() && error == EEXIST) continue;
        if (!file.IsOpen()) return false;
        // Locked, and still there once locked: a cleaner that found it unlocked removed it.
        if (TryLock(file) == LockOutcome::HeldElsewhere) continue;
        struct stat made {}, named {};
        if (::fstat(file.fd(), &made) != 0 || ::fstatat(place.folder.fd(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !SameFile(made, named))
            continue;
        temporary_ = name;
        file_ = std::move(file);
        if (!like) return true;
        // The copy starts as 0600, closed to others, and gets the old mode here, where the umask
        // has no say.
        if (::fchmod(file_.fd(), like->st_mode & 07777) != 0) {
            const int cause = errno;
            Abandon();
            return Fail(error, cause);
        }
        if (::fchown(file_.fd(), like->st_uid, like->st_gid) != 0) {}  // KeepsOwner tells
        return true;
    }
    return Fail(error, EEXIST);
}

bool Replacement::KeepsOwner(const struct stat& like) const {
    struct stat made {};
    return ::fstat(file_.fd(), &made) == 0 && made.st_uid == like.st_uid && made.st_gid == like.st_gid;
}

bool Replacement::Commit(const std::function<int()>& beforeRename, int& error) {
    // The order matters: contents reach the disk before the name leads to them, and `beforeRename`
    // has the last word, refusing with a nonzero error code.
    const int refused = !file_.IsOpen() ? EBADF
                        : !Sync(file_, error) ? error
                        : beforeRename ? beforeRename()
                                       : 0;
    const bool renamed = refused == 0 && !Faulted() &&
                         ::renameat(place_->folder.fd(), temporary_.c_str(), place_->folder.fd(), place_->name.c_str()) == 0;
    if (!renamed) {
        // Read before Abandon, whose unlink and close can change errno.
        const int cause = refused ? refused : errno;
        Abandon();
        return Fail(error, cause);
    }
    temporary_.clear();
    // The new name is in place; a folder that cannot be synced only makes it less durable.
    FsyncOf(place_->folder.fd());
    return true;
}

void RemoveLeftovers(const Place& place) {
    // closedir closes the descriptor it was given, so the folder's own is duplicated. Both share
    // one read position, hence the rewind.
    const int listed = ::dup(place.folder.fd());
    DIR* folder = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!folder) {
        if (listed >= 0) ::close(listed);
        return;
    }
    ::rewinddir(folder);
    while (const dirent* entry = ::readdir(folder)) {
        if (!IsCopyOf(entry->d_name, place.name)) continue;
        // Neither follows a link nor waits on a FIFO that bears such a name. Where locks are
        // unsupported, TryLock does not answer Taken and the copies stay.
        File copy(::openat(place.folder.fd(), entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        struct stat open {}, named {};
        // Only what no process holds: a writer keeps its copy locked until it is renamed.
        if (!copy.IsOpen() || ::fstat(copy.fd(), &open) != 0 || !S_ISREG(open.st_mode) ||
            TryLock(copy) != LockOutcome::Taken)
            continue;
        // The writer may have renamed its copy between the listing and the lock; the name must
        // still lead to the locked file.
        if (::fstatat(place.folder.fd(), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(open, named))
            ::unlinkat(place.folder.fd(), entry->d_name, 0);
    }
    ::closedir(folder);
}

File CreateNew(const Place& folder, const std::string& name, mode_t mode, int& error) {
    if (Faulted()) return Refuse(error, errno);
    File file(::openat(folder.folder.fd(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!file.IsOpen()) error = errno;
    return file;
}

File CreateNumbered(const Place& folder, unsigned first, const std::function<std::string(unsigned)>& nameOf,
                    std::string& name, int& error) {
    // Stopping short of UINT_MAX keeps the number from wrapping to 0. With `first` 3 and files 3
    // and 4 present, 5 is made.
    for (unsigned number = first; number < UINT_MAX; ++number) {
        name = nameOf(number);
        // O_EXCL: a file that another run made meanwhile is never overwritten.
        File file = CreateNew(folder, name, 0666, error);
        // Other errors, such as a folder without write permission, would meet the next number as
        // well.
        if (file.IsOpen() || error != EEXIST) return file;
    }
    return Refuse(error, EEXIST);
}

bool AppendStream::Append(std::string_view bytes, std::int64_t nowMs) {
    // The first error sticks: from then on nothing more is taken or written.
    if (error_) return false;
    piece_ += bytes;
    // Time is looked at only here, so a quiet stream keeps its last bytes in memory until the next
    // Append, Flush or Finish.
    if (piece_.size() < kPieceBytes && nowMs - lastFlushMs_ < kFlushMs) return true;
    lastFlushMs_ = nowMs;
    return Flush();
}

bool AppendStream::Flush() {
    if (!error_ && !piece_.empty()) Write(file_, piece_, error_);
    // Dropped after a failure too, as part of it may already be in the file.
    piece_.clear();
    return error_ == 0;
}

int AppendStream::Finish() {
    if (Flush()) Sync(file_, error_);
    return error_;
}

}  // namespace platform::files
