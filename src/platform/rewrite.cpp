/*
 * Replaces a range of a file so that an interrupted change can be completed or undone. SpliceFile
 * first tries a full copy renamed over the old file, and falls back to overwriting in place when
 * the file has several names or the copy cannot stand in for it. The in-place way saves the old
 * bytes from the splice position onwards in a journal and syncs it before it touches the file.
 * RecoverJournal later puts those bytes back if the journal is complete. ReplaceWhole runs the
 * recovery and then a splice over the whole file.
 */
#include "platform/rewrite.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace platform::files {
namespace {

constexpr std::size_t kPieceBytes = 64 * 1024;

bool Fail(int& error, int cause) {
    error = cause;
    return false;
}

// The journal: this header, the old bytes from `position` to the old end, then the FNV-1a
// sum of all before it. A journal cut short or with a wrong sum was never finished, and
// then the file was not touched yet.
struct JournalHeader {
    std::array<char, 8> magic{'D', 'R', 'V', 'J', 'R', 'N', 'L', '1'};
    // These tie the journal to one file: under the same name another file may stand by the time it
    // is read.
    std::uint64_t device = 0, inode = 0;
    std::int64_t oldSize = 0, position = 0;
};
constexpr JournalHeader kJournalMagic{};

std::string JournalName(const Place& place) { return "." + place.name + "-journal"; }

// The sum runs on from piece to piece, so the size of the pieces does not change the result.
struct Sum {
    std::uint64_t value = 14695981039346656037ull;
    void Add(std::string_view bytes) {
        for (char c : bytes) value = (value ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
};

std::string_view BytesOf(const void* data, std::size_t size) { return {static_cast<const char*>(data), size}; }

// Copies [from, to) of `source` to `target` at `at` (its offset when negative), in pieces.
bool CopyRange(const File& source, std::int64_t from, std::int64_t to, const File& target, std::int64_t at,
               Sum* sum, int& error) {
    std::vector<char> piece(kPieceBytes);
    while (from < to) {
        // Memory stays at one piece whatever the file's size: 200000 bytes go as three pieces of
        // 65536 and one of 3392.
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(to - from, kPieceBytes));
        if (!ReadAt(source, from, piece.data(), want, error)) return false;
        const std::string_view bytes(piece.data(), want);
        if (sum) sum->Add(bytes);
        if (!(at < 0 ? Write(target, bytes, error) : WriteAt(target, at, bytes, error))) return false;
        from += static_cast<std::int64_t>(want);
        if (at >= 0) at += static_cast<std::int64_t>(want);
    }
    return true;
}

// Null unless a test sets it, and then the steps cost nothing but the check.
void (*spliceStepHook)(SpliceStep) = nullptr;

void Reached(SpliceStep step) {
    if (spliceStepHook) spliceStepHook(step);
}

// The errors that mean a lack of permission or a read-only file system, as opposed to a full disk
// or a failed read, for which another way of writing is not tried.
bool Unwritable(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Writes the bytes before the range, the insert and the bytes after the range into a new file. The
// old file is only read, so every early return leaves it whole, and the unfinished copy goes with
// `copy`. `inPlaceInstead` tells SpliceFile whether the other way is worth trying.
bool ByRename(File& file, const Place& place, const struct stat& old, const SpliceRange& range, bool locked,
              const std::function<int()>& stillValid, int& error, bool& inPlaceInstead) {
    Replacement copy;
    if (!copy.Begin(place, &old, error) || !copy.KeepsOwner(old)) {
        // KeepsOwner sets no error, so an open copy is what shows that the copy was made but would
        // change the file's owner.
        inPlaceInstead = copy.file().IsOpen() || Unwritable(error);
        return false;
    }
    Reached(SpliceStep::Created);
    const File& fresh = copy.file();
    if (!CopyRange(file, 0, range.position, fresh, -1, nullptr, error)) return false;
    Reached(SpliceStep::HalfWritten);
    if (!Write(fresh, range.insert, error) ||
        !CopyRange(file, range.position + range.removeCount, old.st_size, fresh, -1, nullptr, error))
        return false;
    Reached(SpliceStep::Written);
    const auto checked = [&] {
        Reached(SpliceStep::Synced);
        return stillValid ? stillValid() : 0;
    };
    if (!copy.Commit(checked, error)) {
        inPlaceInstead = Unwritable(error);  // a sticky folder keeps another's file from being renamed over
        return false;
    }
    Reached(SpliceStep::Renamed);
    // The caller's descriptor still led to the replaced file; from here on it leads to the new
    // one.
    file = copy.TakeFile();
    // The copy was locked while it was written; a caller that held no lock must not be left with
    // one.
    if (!locked) ::flock(file.fd(), LOCK_UN);
    ::lseek(file.fd(), 0, SEEK_SET);
    return true;
}

// The old bytes from the journal back into the file, its old length with them.
bool Restore(const File& file, const File& journal, const JournalHeader& header, int& error) {
    // With an old size of 1000 and a position of 600, the 400 bytes after the 40-byte header go
    // back to 600, and the truncation drops whatever the splice had added past 1000.
    const auto start = static_cast<std::int64_t>(sizeof header);
    return CopyRange(journal, start, start + header.oldSize - header.position, file, header.position, nullptr, error) &&
           Truncate(file, header.oldSize, error) && Sync(file, error);
}

void RemoveJournal(const Place& place) {
    ::unlinkat(place.folder.fd(), JournalName(place).c_str(), 0);
    int ignored = 0;
    Sync(place.folder, ignored);  // a journal back after a power cut only takes the file back to its old bytes
}

bool InPlace(const File& file, const Place& place, const struct stat& old, const SpliceRange& range,
             const std::function<int()>& stillValid, int& error) {
    if (const int refused = stillValid ? stillValid() : 0) return Fail(error, refused);
    // CreateNew uses O_EXCL, so a journal already there is never overwritten: it may hold the only
    // copy of old bytes.
    File journal = CreateNew(place, JournalName(place), 0600, error);
    if (!journal.IsOpen()) return Fail(error, Unwritable(error) ? kFolderReadOnly : error);
    JournalHeader header;
    header.device = old.st_dev;
    header.inode = old.st_ino;
    header.oldSize = old.st_size;
    header.position = range.position;
    Sum sum;
    sum.Add(BytesOf(&header, sizeof header));
    // The order matters: the sum goes last, and the journal and then its folder entry are synced
    // before the file changes. Otherwise a power cut could leave a half-changed file without a
    // usable journal.
    const bool journaled = Write(journal, BytesOf(&header, sizeof header), error) &&
                           CopyRange(file, range.position, old.st_size, journal, -1, &sum, error) &&
                           Write(journal, BytesOf(&sum.value, sizeof sum.value), error) && Sync(journal, error) &&
                           Sync(place.folder, error);
    // The file is still untouched here, so the partial journal can go.
    if (!journaled) {
        RemoveJournal(place);
        return false;
    }
    Reached(SpliceStep::Journaled);
    // The rest moves from the journal's copy, since the file's own bytes are being overwritten.
    const auto kept = static_cast<std::int64_t>(sizeof header) + range.removeCount;
    // For an old size of 1000, position 600, 50 bytes removed and 80 inserted, the new size is
    // 1030: journal bytes 90 to 440 land at 680 to 1030.
    const std::int64_t newSize = old.st_size - range.removeCount + static_cast<std::int64_t>(range.insert.size());
    bool written = WriteAt(file, range.position, range.insert, error);
    if (written) {
        Reached(SpliceStep::PartlyOverwritten);
        written = CopyRange(journal, kept, static_cast<std::int64_t>(sizeof header) + old.st_size - range.position, file,
                            range.position + static_cast<std::int64_t>(range.insert.size()), nullptr, error) &&
                  Truncate(file, newSize, error) && Sync(file, error);
    }
    // A failed undo must not hide the error that stopped the splice.
    int ignored = 0;
    // Undone at once where the file lets; else the journal stays for the next open.
    if (written || Restore(file, journal, header, ignored)) RemoveJournal(place);
    return written;
}

}  // namespace

void SetSpliceStepHook(void (*hook)(SpliceStep step)) { spliceStepHook = hook; }

bool SpliceFile(File& file, const Place& place, const SpliceRange& range, bool locked,
                const std::function<int()>& stillValid, int& error) {
    struct stat old {};
    if (::fstat(file.fd(), &old) != 0) return Fail(error, errno);
    // A position equal to the size with nothing removed is allowed and appends.
    if (range.position < 0 || range.removeCount < 0 || range.position + range.removeCount > old.st_size)
        return Fail(error, EINVAL);
    bool inPlaceInstead = old.st_nlink > 1;  // a rename would part the file from its other names
    if (!inPlaceInstead && ByRename(file, place, old, range, locked, stillValid, error, inPlaceInstead)) return true;
    return inPlaceInstead && InPlace(file, place, old, range, stillValid, error);
}

bool ReplaceWhole(const std::filesystem::path& path, std::string_view bytes, int& error) {
    Place place;
    if (!PlaceOf(path, place, error)) return false;
    File file = OpenRegularAt(place.folder.fd(), place.name, O_RDWR, kNoLimit, error);
    // Only a missing file leads on to making a new one; a folder, a device or a refused open ends
    // here.
    if (!file.IsOpen() && error != ENOENT) return false;
    RemoveLeftovers(place);
    if (!file.IsOpen()) {
        Replacement made;
        return made.Begin(place, nullptr, error) && Write(made.file(), bytes, error) && made.Commit(nullptr, error);
    }
    struct stat old {};
    if (::fstat(file.fd(), &old) != 0) return Fail(error, errno);
    // Refuses the change when the name has come to lead to another file since this one was opened.
    const auto stillNamed = [&] { return StillNamed(place, file) ? 0 : kMoved; };
    return RecoverJournal(file, place, error) &&
           SpliceFile(file, place, {0, old.st_size, bytes}, false, stillNamed, error);
}

// Checks identity, length and sum before it writes anything. A journal that fails a check is
// removed and the file left alone, because the splice starts overwriting only after its journal is
// complete.
bool RecoverJournal(const File& file, const Place& place, int& error) {
    // A link in the journal's place is not followed, and a FIFO there does not block the open.
    File journal(::openat(place.folder.fd(), JournalName(place).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!journal.IsOpen()) return true;
    struct stat info {}, table {};
    JournalHeader header;
    std::size_t got = 0;
    if (::fstat(journal.fd(), &info) != 0 || ::fstat(file.fd(), &table) != 0 || !S_ISREG(info.st_mode) ||
        !Read(journal, &header, sizeof header, got, error))
        return false;
    // The length must fit exactly: old size 1000 and position 600 need 40 + 400 + 8 = 448 bytes.
    const bool forThisFile = got == sizeof header && header.magic == kJournalMagic.magic &&
                             header.device == table.st_dev && header.inode == table.st_ino &&
                             header.position >= 0 && header.position <= header.oldSize &&
                             info.st_size == static_cast<off_t>(sizeof header + sizeof(std::uint64_t)) +
                                                 header.oldSize - header.position;
    bool whole = false;
    if (forThisFile) {
        Sum sum;
        sum.Add(BytesOf(&header, sizeof header));
        std::vector<char> piece(kPieceBytes);
        auto at = static_cast<std::int64_t>(sizeof header);
        const std::int64_t end = info.st_size - static_cast<std::int64_t>(sizeof(std::uint64_t));
        while (at < end) {
            const auto want = static_cast<std::size_t>(std::min<std::int64_t>(end - at, kPieceBytes));
            if (!ReadAt(journal, at, piece.data(), want, error)) return false;
            sum.Add(std::string_view(piece.data(), want));
            at += static_cast<std::int64_t>(want);
        }
        std::uint64_t stored = 0;
        if (!ReadAt(journal, end, &stored, sizeof stored, error)) return false;
        whole = stored == sum.value;
    }
    // When putting back fails the journal stays, and a later call can start over, since it writes
    // the same bytes to the same places.
    if (whole && !Restore(file, journal, header, error)) return false;
    RemoveJournal(place);
    return true;
}

}  // namespace platform::files
