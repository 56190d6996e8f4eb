#pragma once
// The one file layer: every file the program reads from outside or writes goes through it.
//   Opening      without blocking (a FIFO or a device in a file's place never waits) and
//                only a regular file, at most `limit` bytes, checked before any read.
//   Places       a file's folder held open by descriptor, and its name in it: writes go
//                through the folder, so a folder swapped meanwhile cannot redirect them.
//   Replacing    a new file beside the old one, hidden (".NAME.XXXXXX"), locked while it
//                is written, synced and renamed over the name, the folder synced after.
//   Leftovers    hidden copies that no process holds any more (a crash left them) go.
//   Numbered     files made with O_EXCL, so that none is ever replaced.
//   Appending    bytes streamed into a file in pieces, about once a second.
//   Faults       every call that can fail is counted: a test fails the Nth.
// platform/rewrite.h builds the crash-safe splice on it (by rename, or in place through a
// journal) and platform/file.h the DOS files of drive C:. Errors are errno values, or the
// layer's own below.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace platform::files {

inline constexpr int kNotRegular = -1;  // a folder, a FIFO, a device
inline constexpr int kTooLarge = -2;    // more than the reader takes
inline constexpr int kMoved = -3;       // the name no longer leads to the open file
// "not a regular file", or the errno's text.
std::string ErrorText(int error);

// Fails the `n`th counted file call from now with EIO (a write stores half its bytes first,
// as a disk that fills up does); 0 fails none. The calls made since are counted either way.
void FailFileCall(int n);
int FileCallsMade();

// A file descriptor, closed with its owner.
class File {
public:
    File() = default;
    explicit File(int fd) : fd_(fd) {}
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    int fd() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    void Close();

private:
    int fd_ = -1;
};

inline constexpr std::int64_t kNoLimit = INT64_MAX;

// An existing regular file of at most `limit` bytes, with `flags` (O_RDONLY, O_RDWR, ...).
File OpenRegular(const std::filesystem::path& path, int flags, std::int64_t limit, int& error);
File OpenRegularAt(int folder, const std::string& name, int flags, std::int64_t limit, int& error);
// A device or a pipe as an output that takes the bytes as they come (/dev/null, a FIFO
// whose reader it waits for).
File OpenOutputDevice(const std::filesystem::path& path, int& error);
// The whole file from its current position; false with `error` set.
bool ReadRest(const File& file, std::string& bytes, int& error);
// Whole, or false with `error` set.
bool Read(const File& file, void* buffer, std::size_t count, std::size_t& got, int& error);
bool ReadAt(const File& file, std::int64_t position, void* buffer, std::size_t count, int& error);
bool Write(const File& file, std::string_view bytes, int& error);
bool WriteAt(const File& file, std::int64_t position, std::string_view bytes, int& error);
bool Truncate(const File& file, std::int64_t size, int& error);
bool Sync(const File& file, int& error);

enum class LockOutcome : std::uint8_t { Taken, HeldElsewhere, Unsupported };
// The exclusive lock of an open file, without waiting.
LockOutcome TryLock(const File& file);
// For tests of a file system without locks: every lock then is Unsupported.
void PretendLocksUnsupported(bool unsupported);

// Where a file is: its folder, open, and its name there.
struct Place {
    File folder;
    std::string name;
    std::filesystem::path folderPath;  // as it was opened
};
// The place of `path` at the end of any links; the file need not exist.
bool PlaceOf(const std::filesystem::path& path, Place& place, int& error);
// The folder's path as the system has it now (it may have moved since it was opened);
// as it was opened where the system does not tell.
std::filesystem::path PathOf(const Place& place);
// Whether the name still leads to `file`, which is still in some folder.
bool StillNamed(const Place& place, const File& file);

// A new file that replaces the one at `place` when committed; removed when it is not.
class Replacement {
public:
    Replacement() = default;
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // With the mode of `like`, else what the umask gives; its owner too where allowed.
    // Locked while it is written, so that it is no leftover to anyone.
    bool Begin(const Place& place, const struct stat* like, int& error);
    const File& file() const { return file_; }
    // Whether the new file has the owner and group of `like` (only root may give a file away).
    bool KeepsOwner(const struct stat& like) const;
    // Syncs the file; then `beforeRename` may refuse (an error, or 0); renames and syncs the
    // folder. The new file stays open in file().
    bool Commit(const std::function<int()>& beforeRename, int& error);
    File TakeFile() { return std::move(file_); }
    // The new file removed, the old one left as it is.
    void Abandon();

private:
    const Place* place_ = nullptr;
    File file_;
    std::string temporary_;
};

// Removes the hidden copies of `name` beside it (".NAME.XXXXXX") that no process holds.
void RemoveLeftovers(const Place& place);

// A new file `name` in the place's folder, made with O_EXCL, with `mode`.
File CreateNew(const Place& folder, const std::string& name, mode_t mode, int& error);
// The first free name `nameOf(n)` from n = `first` on, created with O_EXCL; `name` says which.
File CreateNumbered(const Place& folder, unsigned first, const std::function<std::string(unsigned)>& nameOf,
                    std::string& name, int& error);

// Bytes appended in pieces: written out once `flushMs` has passed since the last piece,
// or when a piece fills, so memory stays flat and a killed program keeps what came before.
class AppendStream {
public:
    static constexpr std::int64_t kFlushMs = 1000;
    explicit AppendStream(File file) : file_(std::move(file)) {}
    // `nowMs` is the caller's clock. After a failure the stream takes nothing more.
    bool Append(std::string_view bytes, std::int64_t nowMs);
    // Writes the rest and syncs; the first error of the stream, or 0.
    int Finish();
    int Error() const { return error_; }

private:
    bool Flush();
    File file_;
    std::string piece_;
    std::int64_t lastFlushMs_ = 0;
    int error_ = 0;
};

}  // namespace platform::files
