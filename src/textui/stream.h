#pragma once
// Streams: byte-wide reads and writes with a status instead of exceptions. After an error
// a stream does nothing (reads give zero bytes) until Reset; a read or write is whole, or
// the status says it failed. A failed write to a file the stream can read leaves the file
// as it was: the bytes it covered and the file's length are put back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file.h"

namespace textui {

// Open modes (the DOS function codes).
inline constexpr std::uint16_t stCreate = 0x3C00, stOpenRead = 0x3D00, stOpenWrite = 0x3D01,
                               stOpen = 0x3D02;
// Status codes.
inline constexpr int stOk = 0, stError = -1, stInitError = -2, stReadError = -3,
                     stWriteError = -4, stGetError = -5, stPutError = -6;

class TStream {
public:
    virtual ~TStream() = default;

    virtual void Read(void* buffer, std::size_t count) = 0;
    virtual void Write(const void* buffer, std::size_t count) = 0;
    virtual void Seek(std::int32_t position) = 0;
    // -1 while the stream is in error.
    virtual std::int32_t GetPos() = 0;
    virtual std::int32_t GetSize() = 0;
    // Cuts the stream at the current position.
    virtual void Truncate() = 0;
    // Replaces the `removeCount` bytes at `position` by `insert`: all of it or, with the
    // status set, nothing; a file is replaced whole, so that no crash can leave it half done.
    virtual void Splice(std::int32_t position, std::int32_t removeCount, std::string_view insert) = 0;
    virtual void Flush() {}
    // Whether something other than this stream changed its bytes since it last wrote them
    // (or opened them): another program wrote the file, or its name now leads elsewhere.
    virtual bool ChangedElsewhere() { return false; }
    // Records an error; the first one stays until Reset.
    virtual void Error(int code, int info);
    void Reset();

    int status = stOk;
    int errorInfo = 0;  // the DOS error code, or 0
};

class TDosStream : public TStream {
public:
    // Not open: in stInitError until Init.
    TDosStream();
    TDosStream(std::string_view fileName, std::uint16_t mode);
    ~TDosStream() override = default;
    TDosStream(TDosStream&&) noexcept = default;
    TDosStream& operator=(TDosStream&&) noexcept = default;

    // Closes any file of the stream, clears the status and opens `fileName`.
    void Init(std::string_view fileName, std::uint16_t mode);
    // Closes the file; the stream is then not open (stInitError).
    void Done();
    // Takes the file's exclusive lock, held until the file closes. While another open holds
    // it: false, and the stream is in error (stError, DOS error 0x20 sharing violation).
    bool Lock();
    // Whether the stream has the file `fileName` open, under whatever name it was opened.
    bool IsOn(std::string_view fileName) const { return file_.Is(fileName); }

    void Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    void Seek(std::int32_t position) override;
    std::int32_t GetPos() override;
    std::int32_t GetSize() override;
    void Truncate() override;
    void Splice(std::int32_t position, std::int32_t removeCount, std::string_view insert) override;
    bool ChangedElsewhere() override;

protected:
    // The file accesses, one place for a test stream to fail them: 0 or a DOS error code.
    virtual int ReadFile(void* buffer, std::size_t count, std::size_t& bytesRead);
    virtual int WriteFile(const void* buffer, std::size_t count);
    virtual int SpliceFile(std::int32_t position, std::int32_t removeCount, std::string_view insert);

private:
    // What a write is about to cover, kept so that a failed write can be taken back.
    struct CoveredBytes {
        std::int64_t position = 0;
        std::int64_t size = 0;  // of the file
        std::string bytes;      // the file's bytes under the write, up to its end
    };
    std::optional<CoveredBytes> Cover(std::size_t count);
    void PutBack(const CoveredBytes& covered);
    // The file's size and time of change as this stream left them.
    void NoteAsLeft();

    platform::DosFile file_;
    std::optional<std::pair<std::int64_t, std::int64_t>> leftAs_;
};

// A stream over bytes in memory, with the same rules; it grows as it is written.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}

    void Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    void Seek(std::int32_t position) override;
    std::int32_t GetPos() override;
    std::int32_t GetSize() override;
    void Truncate() override;
    void Splice(std::int32_t position, std::int32_t removeCount, std::string_view insert) override;
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

}  // namespace textui
