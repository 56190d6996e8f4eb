#pragma once
// Changing part of a file so that a crash at any moment leaves the old bytes or the new
// ones, whole. By rename where that keeps the file as it was: a new file beside it takes
// the result and replaces it. Where a rename would give the file a new owner, break its
// hard links or is not allowed (a sticky folder), in place: the bytes that change are first
// copied to a journal beside the file (".NAME-journal") and synced, so that until the new
// bytes are whole the old ones can be put back; the next open under the lock does that.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/hostfile.h"

namespace platform::files {

// Neither a copy nor a journal can be made beside the file: its folder is read-only.
inline constexpr int kFolderReadOnly = -4;

struct SpliceRange {
    std::int64_t position = 0;
    std::int64_t removeCount = 0;
    std::string_view insert;
};

// Replaces the range of `file`, open at `place`, by its insert; `file` then has the new bytes
// open (another file after a rename, locked when `locked`). `stillValid` is asked just before
// the old bytes go: 0, or the error that refuses the change. On failure the file is as it was.
bool SpliceFile(File& file, const Place& place, const SpliceRange& range, bool locked,
                const std::function<int()>& stillValid, int& error);

// A file's bytes replaced by `bytes` whole, as SpliceFile would, or a new file made when
// there is none yet; what is there must be a regular file. Copies a crash left beside it
// are removed first: the caller holds its lock, or nobody else writes it.
bool ReplaceWhole(const std::filesystem::path& path, std::string_view bytes, int& error);

// The moments between the steps of a splice, for tests that end the program there.
enum class SpliceStep : std::uint8_t {
    Created, HalfWritten, Written, Synced, Renamed,  // by rename
    Journaled, PartlyOverwritten,                     // in place
};
void SetSpliceStepHook(void (*hook)(SpliceStep step));

// Puts the old bytes back after a rewrite in place that did not finish (the journal says
// which); held under the file's lock. False, with `error` set, when that fails.
bool RecoverJournal(const File& file, const Place& place, int& error);

}  // namespace platform::files
