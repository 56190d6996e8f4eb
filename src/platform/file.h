#pragma once
// A file of drive C:, opened by its DOS path; the stream classes of the framework sit on it,
// and it sits on the file layer (platform/hostfile.h). Exclusive use is an advisory lock
// (flock) on the open file. It belongs to that one open, so two opens of a file conflict
// even inside one process, and it ends when the open does.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "platform/hostfile.h"

namespace platform {

// DOS error 0x20: another open holds the file exclusively.
inline constexpr int kDosSharingViolation = 0x20;
// DOS error 0x13: the disk is write-protected; here, the file's folder lets no file be made.
inline constexpr int kDosWriteProtected = 0x13;

class DosFile {
public:
    enum class Mode : std::uint8_t {
        Create,     // make a new empty file (an existing one is emptied)
        ReadOnly,   // open an existing file for reading
        WriteOnly,  // open an existing file for writing
        ReadWrite,  // open an existing file for reading and writing
    };

    DosFile() = default;
    ~DosFile() = default;
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;
    DosFile(DosFile&& other) noexcept = default;
    DosFile& operator=(DosFile&& other) noexcept = default;

    // Each returns false on failure; LastError() then tells a DOS error code
    // (2 file not found, 3 path not found, 4 too many open files, 5 access denied, ...).
    bool Open(std::string_view dosPath, Mode mode);
    void Close();
    bool IsOpen() const { return file_.IsOpen(); }
    // The bytes read, fewer at the end of the file; -1 on error.
    long Read(void* buffer, std::size_t count);
    bool Write(const void* buffer, std::size_t count);
    bool Seek(std::int64_t position);
    std::int64_t Position() const;
    std::int64_t Size() const;
    bool Truncate(std::int64_t size);
    // Takes the file's exclusive lock until Close; false (kDosSharingViolation) while another
    // open holds it. A file system without locks counts as taken: refusing would lock users
    // out. Once locked, the name is checked again (another program may have renamed a file
    // over it meanwhile), copies a crash left beside it are removed and a rewrite in place
    // that a crash cut short is taken back.
    bool Lock();
    // Whether the open file is the one at `dosPath` (the same file under any name).
    bool Is(std::string_view dosPath) const;
    // Whether the name it was opened by still leads to it, inside the drive.
    bool StillNamed() const { return NameCheck() == 0; }
    // Its size and its time of change in nanoseconds; false when it is no longer named.
    bool Stamp(std::int64_t& size, std::int64_t& modified) const;
    // Replaces the `removeCount` bytes at `position` by `insert`, so that a crash or a power
    // cut at any moment leaves the file's name on the old bytes or on the new ones, whole
    // (platform/rewrite.h; through a link, the link's target). It keeps the old one's mode,
    // owner and hard links and, when held, the lock. Refused when the name it was opened by
    // no longer leads to it inside the drive; kDosWriteProtected when its folder is read-only.
    // On failure the file is as it was.
    bool Splice(std::int64_t position, std::int64_t removeCount, std::string_view insert);
    int LastError() const { return error_; }

private:
    bool Failed(int error) const;
    int NameCheck() const;

    files::File file_;
    files::Place place_;   // its folder and name, at the end of any links
    std::string dosPath_;  // as opened
    Mode mode_ = Mode::ReadOnly;
    mutable int error_ = 0;
    bool locked_ = false;
};

// Whether files in the DOS folder can be locked (some network and FUSE file systems cannot).
bool LocksWorkIn(std::string_view dosFolder);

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
    // DosFile::Lock a file system without locks counts as held, and the name is checked
    // again once locked.
    static FileLock Try(const std::filesystem::path& hostPath);

    State state() const { return state_; }

private:
    FileLock(files::File file, State state) : file_(std::move(file)), state_(state) {}
    files::File file_;
    State state_ = State::NoFile;
};

}  // namespace platform
