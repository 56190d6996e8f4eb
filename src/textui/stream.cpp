/*
 * Carries out whole reads, writes and splices on a DOS file or on bytes in memory, with a status
 * that sticks in place of exceptions. Once the status is set, the data operations do nothing more,
 * so a caller can run a series of calls and test the status at the end. The file accesses of
 * TDosStream pass through ReadFile, WriteFile and SpliceFile, which return 0 or an error code for
 * the calling method to record with Error. After a change TDosStream notes the file's stamp, and
 * ChangedElsewhere later compares the file with it.
 */
#include "textui/stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace textui {

namespace {

// DOS error codes reported by the stream itself.
constexpr int dosInvalidFunction = 1;

// Only the four exact codes are known; 0x3D03, for instance, gives nullopt, which Init reports as
// stInitError with DOS error 1.
std::optional<platform::DosFile::Mode> FileModeOf(std::uint16_t mode) {
    using Mode = platform::DosFile::Mode;
    switch (mode) {
    case stCreate: return Mode::Create;
    case stOpenRead: return Mode::ReadOnly;
    case stOpenWrite: return Mode::WriteOnly;
    case stOpen: return Mode::ReadWrite;
    default: return std::nullopt;
    }
}

}  // namespace

void TStream::Error(int code, int info) {
    if (status != stOk) return;
    status = code;
    errorInfo = info;
}

void TStream::Reset() {
    status = stOk;
    errorInfo = 0;
}

TDosStream::TDosStream() { Error(stInitError, 0); }

TDosStream::TDosStream(std::string_view fileName, std::uint16_t mode) { Init(fileName, mode); }

void TDosStream::Init(std::string_view fileName, std::uint16_t mode) {
    file_.Close();
    // Has to come before the opening: a default-constructed stream is already in stInitError, and
    // Error would keep that old status in place of a new one.
    Reset();
    const auto fileMode = FileModeOf(mode);
    if (!fileMode) {
        Error(stInitError, dosInvalidFunction);
        return;
    }
    if (!file_.Open(fileName, *fileMode)) Error(stInitError, file_.LastError());
    NoteAsLeft();
}

// The old stamp is dropped first, so a file that is not open or cannot be stamped leaves none, and
// ChangedElsewhere then answers true.
void TDosStream::NoteAsLeft() {
    std::pair<std::int64_t, std::int64_t> stamp;
    leftAs_.reset();
    if (file_.IsOpen() && file_.Stamp(stamp.first, stamp.second)) leftAs_ = stamp;
}

bool TDosStream::ChangedElsewhere() {
    std::pair<std::int64_t, std::int64_t> stamp;
    return !leftAs_ || !file_.Stamp(stamp.first, stamp.second) || stamp != *leftAs_;
}

void TDosStream::Done() {
    file_.Close();
    // Error ignores a second error, so the status is cleared first to end in stInitError whatever
    // it was before.
    Reset();
    Error(stInitError, 0);
}

// A short read fails as a whole: with 6 bytes left and a count of 10, the status becomes
// stReadError and all 10 bytes of the buffer are zeroed, the 6 read ones too.
void TDosStream::Read(void* buffer, std::size_t count) {
    std::size_t bytesRead = 0;
    if (status == stOk) {
        if (const int error = ReadFile(buffer, count, bytesRead); error != 0)
            Error(stReadError, error);
        else if (bytesRead < count)
            Error(stReadError, 0);  // past the end
    }
    // A record read only in part is no record: the caller sees zero bytes.
    if (status != stOk && count > 0) std::memset(buffer, 0, count);
}

void TDosStream::Write(const void* buffer, std::size_t count) {
    if (status != stOk) return;
    // Must run before the write, while the file still holds the old bytes. Without a copy the
    // write goes ahead all the same, but a failure is then not undone.
    const std::optional<CoveredBytes> before = Cover(count);
    if (const int error = WriteFile(buffer, count); error != 0) {
        Error(stWriteError, error);
        if (before) PutBack(*before);
    }
    // Needed after a failure too, because PutBack writes to the file and so changes its stamp.
    NoteAsLeft();
}

std::optional<TDosStream::CoveredBytes> TDosStream::Cover(std::size_t count) {
    CoveredBytes covered{file_.Position(), file_.Size(), {}};
    if (covered.position < 0 || covered.size < 0) return std::nullopt;
    // Keeps just the old bytes under the write. In a file of 100 bytes, a write of 20 at 90 covers
    // 10; at position 120 the difference is -20 and is clamped to 0.
    covered.bytes.resize(static_cast<std::size_t>(std::clamp<std::int64_t>(
        covered.size - covered.position, 0, static_cast<std::int64_t>(count))));
    const long got = file_.Read(covered.bytes.data(), covered.bytes.size());
    // The read moved the file position, so it is set back; otherwise the write would land behind
    // the bytes it should cover.
    if (!file_.Seek(covered.position) || got != static_cast<long>(covered.bytes.size())) return std::nullopt;
    return covered;
}

void TDosStream::PutBack(const CoveredBytes& covered) {
    // Undone as far as the file lets; the stream's error reports the write either way.
    file_.Seek(covered.position);
    file_.Write(covered.bytes.data(), covered.bytes.size());
    // Takes back growth: if a write of 20 at 90 in a 100-byte file stops after 15, the file has
    // 105 bytes and is cut to 100 again.
    if (file_.Size() > covered.size) file_.Truncate(covered.size);
    file_.Seek(covered.position);
}

bool TDosStream::Lock() {
    if (status != stOk) return false;
    // Taking the lock may take back what a crash left half done, or open the file anew.
    const bool locked = file_.Lock();
    // Noted whether or not the lock was taken, so that a change made by Lock itself does not later
    // count as one from elsewhere.
    NoteAsLeft();
    if (locked) return true;
    Error(stError, file_.LastError());
    return false;
}

void TDosStream::Seek(std::int32_t position) {
    if (status != stOk) return;
    // A negative position never reaches the file, so there is no DOS error to report and the info
    // is 0.
    if (position < 0 || !file_.Seek(position)) Error(stError, position < 0 ? 0 : file_.LastError());
}

std::int32_t TDosStream::GetPos() {
    if (status != stOk) return -1;
    const std::int64_t position = file_.Position();
    // Positions beyond 2147483647 become an error, as the narrowing cast below could turn them
    // negative, which callers read as failure. GetSize keeps the same limit.
    if (position < 0 || position > std::numeric_limits<std::int32_t>::max()) {
        Error(stError, file_.LastError());
        return -1;
    }
    return static_cast<std::int32_t>(position);
}

std::int32_t TDosStream::GetSize() {
    if (status != stOk) return -1;
    const std::int64_t size = file_.Size();
    if (size < 0 || size > std::numeric_limits<std::int32_t>::max()) {
        Error(stError, file_.LastError());
        return -1;
    }
    return static_cast<std::int32_t>(size);
}

void TDosStream::Truncate() {
    // Doubles as the status check: GetPos gives -1 for a stream in error and records its own
    // failures, and the file is then left uncut.
    const std::int32_t position = GetPos();
    if (position >= 0 && !file_.Truncate(position)) Error(stError, file_.LastError());
    NoteAsLeft();
}

void TDosStream::Splice(std::int32_t position, std::int32_t removeCount, std::string_view insert) {
    if (status != stOk) return;
    if (const int error = SpliceFile(position, removeCount, insert)) Error(stWriteError, error);
    NoteAsLeft();
}

int TDosStream::SpliceFile(std::int32_t position, std::int32_t removeCount, std::string_view insert) {
    return file_.Splice(position, removeCount, insert) ? 0 : file_.LastError();
}

// Reaching the end is no error at this level: it returns 0 with a smaller bytesRead, and Read
// decides that the record is incomplete.
int TDosStream::ReadFile(void* buffer, std::size_t count, std::size_t& bytesRead) {
    const long got = file_.Read(buffer, count);
    if (got < 0) return file_.LastError();
    bytesRead = static_cast<std::size_t>(got);
    return 0;
}

int TDosStream::WriteFile(const void* buffer, std::size_t count) {
    return file_.Write(buffer, count) ? 0 : file_.LastError();
}

void TMemoryStream::Read(void* buffer, std::size_t count) {
    // A failing read leaves the position alone: with 10 bytes, position 8 and a count of 4, only 2
    // are left, so the caller gets four zeros and the position stays 8.
    if (status == stOk && count > bytes_.size() - position_) Error(stReadError, 0);
    if (status != stOk) {
        if (count > 0) std::memset(buffer, 0, count);
        return;
    }
    if (count > 0) std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
}

void TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (status != stOk || count == 0) return;
    // Keeps the length within what GetPos and GetSize can return as 32-bit values.
    if (position_ + count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        Error(stWriteError, 0);
        return;
    }
    // Grows only as far as needed: 10 bytes with a write of 4 at 8 become 12, while a write inside
    // the bytes changes no length.
    if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
    std::memcpy(bytes_.data() + position_, buffer, count);
    position_ += count;
}

void TMemoryStream::Seek(std::int32_t position) {
    if (status != stOk) return;
    // Memory cannot hold a gap the way a file does.
    if (position < 0 || static_cast<std::size_t>(position) > bytes_.size())
        Error(stError, 0);
    else
        position_ = static_cast<std::size_t>(position);
}

std::int32_t TMemoryStream::GetPos() {
    return status == stOk ? static_cast<std::int32_t>(position_) : -1;
}

std::int32_t TMemoryStream::GetSize() {
    return status == stOk ? static_cast<std::int32_t>(bytes_.size()) : -1;
}

void TMemoryStream::Truncate() {
    if (status == stOk) bytes_.resize(position_);
}

void TMemoryStream::Splice(std::int32_t position, std::int32_t removeCount, std::string_view insert) {
    if (status != stOk) return;
    // Checked before the replace, because std::string throws for a position past the end and
    // silently shortens a count that is too long. The sum is taken in size_t, so two large 32-bit
    // values do not overflow.
    if (position < 0 || removeCount < 0 || static_cast<std::size_t>(position) + static_cast<std::size_t>(removeCount) > bytes_.size()) {
        Error(stWriteError, dosInvalidFunction);
        return;
    }
    bytes_.replace(static_cast<std::size_t>(position), static_cast<std::size_t>(removeCount), insert);
}

}  // namespace textui
