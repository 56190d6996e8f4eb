#pragma once
// The file dialog's list: in two columns the files of a directory that match a wildcard,
// by name, then its subdirectories shown with a trailing "\", ".." last unless at the
// root. Typing finds an entry by the start of its name; Shift or a leading "." looks
// among the directories. The focused entry is broadcast as cmFileFocused.
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "textui/listviewer.h"

namespace textui {

// Broadcast to the owner: infoPtr is the focused `platform::dos::DirEntry`, or nullptr
// when the list is empty.
inline constexpr std::uint16_t cmFileFocused = 806;

class TFileList : public TListViewer {
public:
    // More entries than this are left out with the warning "Too many files.".
    static constexpr int maxFiles = 16380;

    TFileList(const TRect& bounds, TScrollBar* aScrollBar);

    // Lists `directory` (a full DOS path ending in "\").
    void ReadDirectory(std::string_view directory, std::string_view wildCard);
    // The entry of `item`, or nullptr outside the list.
    const platform::dos::DirEntry* Entry(int item) const;

    void Draw() override;
    void FocusItem(int item) override;
    std::string GetText(int item) const override;
    void HandleEvent(TEvent& event) override;
    // Choosing an entry (double click, Space) acts as OK.
    void SelectItem(int item) override;
    void SetState(std::uint16_t aState, bool enable) override;

private:
    // True when a key of the search was taken.
    bool HandleSearchKey(const KeyDownEvent& key);
    int FindPrefix(std::string_view prefix, bool directories) const;

    std::vector<platform::dos::DirEntry> entries_;
    std::string search_;
    bool searchDirectories_ = false;
};

}  // namespace textui
