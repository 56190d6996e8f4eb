#pragma once
// A file of drive C:, opened by its DOS path; the stream classes of the framework sit on it.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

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
    int LastError() const { return error_; }

private:
    int fd_ = -1;
    mutable int error_ = 0;
};

}  // namespace platform
