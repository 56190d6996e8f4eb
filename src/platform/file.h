#pragma once
// A file of drive C:, opened by its DOS path; the stream classes of the framework sit on it.
// Exclusive use is an advisory lock (flock) on the open file. It belongs to that one open,
// so two opens of a file conflict even inside one process, and it ends when the open does.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace platform {

// DOS error 0x20: another open holds the file exclusively.
inline constexpr int kDosSharingViolation = 0x20;

class DosFile {
public:
    enum class Mode : std::uint8_t {
        Create,     // make a new empty file (an existing one is emptied)
        ReadOnly,   // open an existing file for reading
        WriteOnly,  // open an existing file for writing
        ReadWrite,  // open an existing file for reading and writing
    };

    DosFile() = default;
    ~DosFile() { Close(); }
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;
    DosFile(DosFile&& other) noexcept;
    DosFile& operator=(DosFile&& other) noexcept;

    // Each returns false on failure; LastError() then tells a DOS error code
    // (2 file not found, 3 path not found, 4 too many open files, 5 access denied, ...).
    bool Open(std::string_view dosPath, Mode mode);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // The bytes read, fewer at the end of the file; -1 on error.
    long Read(void* buffer, std::size_t count);
    bool Write(const void* buffer, std::size_t count);
    bool Seek(std::int64_t position);
    std::int64_t Position() const;
    std::int64_t Size() const;
    bool Truncate(std::int64_t size);
    // Takes the file's exclusive lock until Close; false (kDosSharingViolation) while another
    // open holds it. A file system without locks counts as taken: refusing would lock users out.
    bool Lock();
    // Whether the open file is the one at `dosPath` (the same file under any name).
    bool Is(std::string_view dosPath) const;
    // Replaces the `removeCount` bytes at `position` by `insert`, so that a crash or a power
    // cut at any moment leaves the file's name on the old bytes or on the new ones, whole:
    // the new file is written beside the old one, synced and renamed over it (through a link,
    // over the link's target). It keeps the old one's mode and, when held, the lock; this
    // object then has it open. On failure the file is as it was.
    bool Splice(std::int64_t position, std::int64_t removeCount, std::string_view insert);
    int LastError() const { return error_; }

private:
    int fd_ = -1;
    mutable int error_ = 0;
    std::filesystem::path host_;  // where it was opened
    bool locked_ = false;
};

// Writes all of `bytes` to an open file descriptor, on through interruptions and short
// writes: 0, or the errno of the failure.
int WriteAll(int fd, std::string_view bytes);

// The moments between the steps of a splice, for tests that end the program there.
enum class SpliceStep : std::uint8_t { Created, HalfWritten, Written, Synced, Renamed };
void SetSpliceStepHook(void (*hook)(SpliceStep step));

// The exclusive lock of a host file, for a program beside the workbench that must not
// change a table the workbench has open. Held from a successful Try until it is dropped.
class FileLock {
public:
    enum class State : std::uint8_t {
        Held,           // this lock holds the file
        HeldElsewhere,  // another open holds it: the file is in use
        NoFile,         // nothing to lock
        Failed,         // the file is there but could not be opened
    };

    // Opens the file read-only and tries its exclusive lock without waiting; as with
    // DosFile::Lock a file system without locks counts as held.
    static FileLock Try(const std::filesystem::path& hostPath);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    State state() const { return state_; }

private:
    FileLock(int fd, State state) : fd_(fd), state_(state) {}
    int fd_ = -1;
    State state_ = State::NoFile;
};

}  // namespace platform
