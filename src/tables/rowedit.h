#pragma once
// Changes of whole rows of a table file, and the log that takes them back. Inserting or
// deleting a row moves every row after it, so it replaces the file whole (a crash leaves
// the old table or the new one, never a mix); rewriting one row is a write in place.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "textui/stream.h"

namespace tables {

// `removed` bytes at `position` give way to `inserted`.
struct FileChange {
    std::int32_t position = 0;
    std::int32_t removed = 0;
    std::string inserted;

    // As many bytes in the place of as many: a plain write.
    bool InPlace() const { return removed == static_cast<std::int32_t>(inserted.size()); }
};

// Carries the change out; false with the stream's status telling why.
bool ApplyChange(textui::TStream& stream, const FileChange& change);

// A sum of bytes, to tell later whether rows are still as they were written.
std::uint64_t SumOf(std::string_view bytes);

// The last row changes of a window, each as the change that takes it back and the row the
// cursor goes to then. The oldest fall off beyond kLevels.
class UndoLog {
public:
    static constexpr std::size_t kLevels = 256;

    struct Entry {
        FileChange undo;
        std::uint32_t row = 0;
        std::uint64_t replacedSum = 0;  // of the bytes the undo would remove, as the change left them
    };

    // `replaced`: the bytes the undo would remove, as the change leaves them.
    void Push(FileChange undo, std::uint32_t row, std::string_view replaced);
    std::optional<Entry> Pop();
    std::size_t Size() const { return entries_.size(); }

private:
    std::deque<Entry> entries_;
};

}  // namespace tables
