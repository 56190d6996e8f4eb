/*
 * Keeps the directory listing behind the file dialog's list and the search by typed letters over
 * it. ReadDirectory fills and sorts entries_, then FocusItem broadcasts the focused entry;
 * pointers sent out this way or returned by Entry hold only until the next ReadDirectory. Keys go
 * first to the search, which keeps its letters in search_, and Draw places the cursor by their
 * number; keys the search declines go to TListViewer.
 */
#include "textui/filelist.h"

#include <algorithm>

#include "platform/cp852.h"
#include "textui/msgbox.h"

namespace textui {
namespace {

using platform::dos::DirEntry;

bool StartsWithNoCase(std::string_view name, std::string_view prefix) {
    // The length test comes first because std::equal reads as many characters of the name as the
    // prefix has.
    return name.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), name.begin(),
                                                      [](char a, char b) { return platform::Cp852Upper(a) == platform::Cp852Upper(b); });
}

bool IsParent(const DirEntry& entry) { return entry.directory && entry.name == ".."; }

// Files first, then directories, ".." after all; by name within each.
bool ListOrder(const DirEntry& a, const DirEntry& b) {
    // When just one of the two is "..", the other goes first; equal entries give false both ways,
    // as std::sort requires.
    if (IsParent(a) != IsParent(b)) return IsParent(b);
    if (a.directory != b.directory) return b.directory;
    return a.name < b.name;
}

// The ".." entry carries the date of the directory it leaves, as DOS keeps it.
DirEntry ParentEntry(std::string_view directory) {
    // The date comes from the matching entry in the directory above; without a match it stays 0.
    DirEntry parent{"..", true, 0, 0};
    const std::string here = platform::dos::FExpand(directory);
    const std::string above = platform::dos::FExpand(std::string(directory) + "..");
    const std::string_view name = std::string_view(here).substr(here.rfind('\\') + 1);
    for (const DirEntry& entry : platform::dos::ReadDirectory(above))
        if (entry.directory && entry.name == name) parent.modified = entry.modified;
    return parent;
}

// A root such as "C:\" is three characters long.
bool IsRoot(std::string_view directory) { return platform::dos::FExpand(directory).size() <= 3; }

}  // namespace

TFileList::TFileList(const TRect& bounds, TScrollBar* aScrollBar)
    : TListViewer(bounds, 2, nullptr, aScrollBar) {
    ShowCursor();
}

void TFileList::ReadDirectory(std::string_view directory, std::string_view wildCard) {
    entries_.clear();
    search_.clear();
    for (DirEntry& entry : platform::dos::ReadDirectory(directory))
        if (entry.directory || platform::dos::MatchesWildcard(entry.name, wildCard))
            entries_.push_back(std::move(entry));
    if (!IsRoot(directory)) entries_.push_back(ParentEntry(directory));
    std::sort(entries_.begin(), entries_.end(), ListOrder);
    if (entries_.size() > static_cast<std::size_t>(maxFiles)) {
        entries_.resize(static_cast<std::size_t>(maxFiles));
        MessageBox("Too many files.", mfWarning | mfOKButton);
    }
    // Reset before SetRange so that a shorter listing does not inherit a position past its end.
    focused = topItem = 0;
    SetRange(static_cast<int>(entries_.size()));
    // Called for an empty list as well: the broadcast then carries nullptr, which clears the info
    // pane.
    FocusItem(0);
    DrawView();
}

const DirEntry* TFileList::Entry(int item) const {
    if (item < 0 || item >= static_cast<int>(entries_.size())) return nullptr;
    return &entries_[static_cast<std::size_t>(item)];
}

std::string TFileList::GetText(int item) const {
    const DirEntry* entry = Entry(item);
    if (!entry) return {};
    return entry->directory ? entry->name + '\\' : entry->name;
}

void TFileList::Draw() {
    TListViewer::Draw();
    // The cursor stands after the letters typed so far.
    const int shown = focused - topItem;
    // With 8 rows, shown 11 stands in column 11 / 8 = 1 and row 11 % 8 = 3. The test of size.y
    // also guards these divisions against zero.
    if (size.y > 0 && shown >= 0 && shown < size.y * numCols)
        SetCursor(shown / size.y * ColumnWidth() + 1 + static_cast<int>(search_.size()), shown % size.y);
}

void TFileList::FocusItem(int item) {
    TListViewer::FocusItem(item);
    Message(owner, evBroadcast, cmFileFocused, const_cast<DirEntry*>(Entry(item)));
}

// The item is not needed: focusing it has already put its name in the dialog's name line, which is
// what GetFileName reads.
void TFileList::SelectItem(int) {
    TEvent ok;
    ok.what = evCommand;
    ok.message.command = cmOK;
    PutEvent(ok);
}

void TFileList::SetState(std::uint16_t aState, bool enable) {
    TListViewer::SetState(aState, enable);
    // Entering the list shows its focused entry in the dialog's other views.
    if (aState == sfSelected && enable) FocusItem(focused);
}

int TFileList::FindPrefix(std::string_view prefix, bool directories) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].directory == directories && StartsWithNoCase(entries_[i].name, prefix))
            return static_cast<int>(i);
    return -1;
}

bool TFileList::HandleSearchKey(const KeyDownEvent& key) {
    if (key.keyCode == platform::kbBack) {
        if (search_.empty()) return false;
        search_.pop_back();
        DrawView();
        return true;
    }
    const auto c = static_cast<unsigned char>(key.CharCode());
    // Space chooses the entry; control codes and Alt keys belong to the dialog.
    if (c <= ' ' || c == 0x7F) return false;
    // The first letter settles whether files or directories are searched and later letters keep to
    // it, so Shift need not stay down.
    const bool directories =
        search_.empty() ? (key.shiftState & (platform::kbLeftShift | platform::kbRightShift)) != 0 || c == '.'
                        : searchDirectories_;
    const std::string candidate = search_ + platform::Cp852Upper(static_cast<char>(c));
    // The search text grows only on a hit: after "PR", an "X" that matches nothing leaves "PR" and
    // the focus as they were.
    if (const int item = FindPrefix(candidate, directories); item >= 0) {
        FocusItem(item);
        search_ = candidate;
        searchDirectories_ = directories;
        DrawView();
    }
    // A letter that finds nothing is still the list's, not a button's hot key.
    return true;
}

void TFileList::HandleEvent(TEvent& event) {
    if (event.what == evKeyDown && HandleSearchKey(event.keyDown)) {
        ClearEvent(event);
        return;
    }
    const int before = focused;
    TListViewer::HandleEvent(event);
    // The typed letters belong to the entry they found, so a move by other means starts the search
    // afresh; search keys have already returned above.
    if (focused != before) search_.clear();
}

}  // namespace textui
