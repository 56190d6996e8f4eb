/*
 * Serves a regular host file as a read-only stream through a buffer of at most 64 KiB. The
 * constructor opens the file and fixes its size; Read copies out of the buffer and has Fill move
 * it whenever the position lies outside. Seek changes the position alone, so jumps that stay
 * inside the buffer cost no system call. While status is not stOk, reads give zeros, GetPos and
 * GetSize give -1, and Seek does nothing.
 */
#include "cli/tablestream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/tablefiles.h"

namespace cli {

namespace {

constexpr std::size_t kWindowBytes = 64 * 1024;
constexpr int kAccessDenied = 5, kReadFault = 0x1E;  // DOS error codes

}  // namespace

TableFileStream::TableFileStream(const std::string& hostPath) {
    int error = 0;
    file_ = platform::files::OpenRegular(hostPath, O_RDONLY, kLargestTable, error);
    struct stat file {};
    if (!file_.IsOpen() || ::fstat(file_.fd(), &file) != 0) {
        // errno carries the cause to the code that made the stream; EINVAL stands in when
        // OpenRegular reported no positive code, as when fstat failed.
        errno = error > 0 ? error : EINVAL;
        Error(textui::stInitError, 2);
        return;
    }
    size_ = file.st_size;
}

// pread may return less than asked, so the loop runs until the window is full or the file ends.
// Near the end the window shrinks to what was read, and at the end it is empty, which Read takes
// as a fault.
bool TableFileStream::Fill(std::int64_t position) {
    window_.resize(kWindowBytes);
    std::size_t filled = 0;
    while (filled < window_.size()) {
        const ssize_t count = ::pread(file_.fd(), window_.data() + filled, window_.size() - filled,
                                      static_cast<off_t>(position + static_cast<std::int64_t>(filled)));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) break;
        filled += static_cast<std::size_t>(count);
    }
    window_.resize(filled);
    windowStart_ = position;
    return true;
}

void TableFileStream::Read(void* buffer, std::size_t count) {
    // A request past the end fails whole: with 10 bytes left, asking for 20 copies none, zeroes
    // all 20 and leaves the position alone.
    if (status == textui::stOk && static_cast<std::int64_t>(count) > size_ - position_) Error(textui::stReadError, 0);
    auto* bytes = static_cast<char*>(buffer);
    if (status != textui::stOk) {
        if (count > 0) std::memset(bytes, 0, count);
        return;
    }
    while (count > 0) {
        const std::int64_t offset = position_ - windowStart_;
        // Also true before the first read, when the window is empty. A read may span windows: 100
        // bytes at offset 65500 take 36, then 64 after a refill at 65536.
        if (offset < 0 || offset >= static_cast<std::int64_t>(window_.size())) {
            if (!Fill(position_) || window_.empty()) {
                Error(textui::stReadError, kReadFault);
                std::memset(bytes, 0, count);
                return;
            }
            continue;
        }
        const std::size_t taken = std::min(count, window_.size() - static_cast<std::size_t>(offset));
        std::memcpy(bytes, window_.data() + offset, taken);
        bytes += taken;
        count -= taken;
        position_ += static_cast<std::int64_t>(taken);
    }
}

void TableFileStream::RefuseWriting() {
    if (status == textui::stOk) Error(textui::stWriteError, kAccessDenied);
}

void TableFileStream::Write(const void*, std::size_t) { RefuseWriting(); }

void TableFileStream::Seek(std::int32_t position) {
    if (status != textui::stOk) return;
    // The end itself is a valid position.
    if (position < 0 || position > size_) Error(textui::stError, 0);
    else position_ = position;
}

// The cast loses nothing: kLargestTable, the limit given on opening, is about 141.6 million, below
// 2^31.
std::int32_t TableFileStream::GetPos() { return status == textui::stOk ? static_cast<std::int32_t>(position_) : -1; }

std::int32_t TableFileStream::GetSize() { return status == textui::stOk ? static_cast<std::int32_t>(size_) : -1; }

void TableFileStream::Truncate() { RefuseWriting(); }

void TableFileStream::Splice(std::int32_t, std::int32_t, std::string_view) { RefuseWriting(); }

}  // namespace cli
