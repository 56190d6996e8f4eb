/*
 * Carries a row change out on a stream and keeps the bounded stack of changes that reverse earlier
 * ones, each with a checksum of the bytes it would remove.
 */
#include "tables/rowedit.h"

#include <utility>

namespace tables {

bool ApplyChange(textui::TStream& stream, const FileChange& change) {
    stream.Reset();
    if (change.InPlace()) {
        stream.Seek(change.position);
        stream.Write(change.inserted.data(), change.inserted.size());
    } else {
        // The lengths differ, so the bytes after the change have to move.
        stream.Splice(change.position, change.removed, change.inserted);
    }
    return stream.status == textui::stOk;
}

std::uint64_t SumOf(std::string_view bytes) {
    std::uint64_t sum = 14695981039346656037ull;  // FNV-1a
    for (char c : bytes) sum = (sum ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return sum;
}

void UndoLog::Push(FileChange undo, std::uint32_t row, std::string_view replaced) {
    entries_.push_back({std::move(undo), row, SumOf(replaced)});
    // Entry 257 pushes out the oldest at the front; Pop takes from the back.
    if (entries_.size() > kLevels) entries_.pop_front();
}

std::optional<UndoLog::Entry> UndoLog::Pop() {
    if (entries_.empty()) return std::nullopt;
    Entry last = std::move(entries_.back());
    entries_.pop_back();
    return last;
}

}  // namespace tables
