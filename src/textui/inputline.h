#pragma once
// A one-line text editor of at most `maxLen` CP852 bytes: cursor, scrolling with arrows
// at the ends, a selection, insert or overwrite (Ins), WordStar keys; receiving focus
// selects the whole text, so typing replaces it.
#include <optional>
#include <string>

#include "textui/views.h"

namespace textui {

class TInputLine : public TView {
public:
    TInputLine(const TRect& bounds, int aMaxLen);

    void Draw() override;
    TPalette GetPalette() const override;
    void HandleEvent(TEvent& event) override;
    void SetState(std::uint16_t aState, bool enable) override;
    // Selects the whole text (cursor at its end), or clears the selection.
    void SelectAll(bool enable);
    // Replaces the text, cut to `maxLen`, with the cursor at its end.
    void SetText(std::string_view text);

    // The record is a NUL-terminated buffer of maxLen + 1 bytes.
    std::size_t DataSize() override;
    void GetData(void* record) override;
    void SetData(const void* record) override;

    std::string data;
    int maxLen;
    int curPos = 0, firstPos = 0, selStart = 0, selEnd = 0;

private:
    int Length() const { return static_cast<int>(data.size()); }
    bool CanScroll(int delta) const;
    int MousePos(const TEvent& event) const;
    int MouseDelta(const TEvent& event) const;
    void HandleMouse(TEvent& event);
    // True when the key was an editing key.
    bool HandleKey(const KeyDownEvent& key);
    void DeleteSelection();
    // Deletes the selection, or else the byte at `position` if there is one.
    void DeleteSelectionOr(int position);
    void InsertChar(char c);
    std::optional<int> MovementTarget(KeyCode code) const;
    void MoveCursor(int target, bool extendSelection);
    void ScrollToCursor();
};

}  // namespace textui
