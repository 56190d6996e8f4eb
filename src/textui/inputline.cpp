/*
 * Edits one line of bytes in a view whose first and last columns are kept for scroll arrows. The
 * byte at firstPos shows in column 1, and the drawing, mouse and cursor code all convert by that
 * rule. A selection runs from selStart up to but not including selEnd, and equal values mean there
 * is none. A key changes the text and positions first, then the view scrolls to the cursor and
 * redraws; the mouse code does its own scrolling and drawing.
 */
#include "textui/inputline.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace textui {
namespace {

constexpr char leftArrow = '\x11', rightArrow = '\x10';
constexpr KeyCode kbCtrlY = 0x1519;  // clears the whole line

bool IsShifted(const KeyDownEvent& key) {
    return (key.shiftState & (platform::kbLeftShift | platform::kbRightShift)) != 0;
}

// Bytes a user can type: blanks and glyphs, not control codes (Ctrl-Backspace gives 7F).
bool IsTypable(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte != 0x7F;
}

}  // namespace

TInputLine::TInputLine(const TRect& bounds, int aMaxLen) : TView(bounds), maxLen(std::max(aMaxLen, 0)) {
    state |= sfCursorVis;
    // ofFirstClick lets the click that selects the line go on to place the cursor as well.
    options |= ofSelectable | ofFirstClick;
}

// passive, active, selected text, arrows
TPalette TInputLine::GetPalette() const { return "\x13\x13\x14\x15"; }

bool TInputLine::CanScroll(int delta) const {
    if (delta < 0) return firstPos > 0;
    // True while more text is left than the size.x - 2 columns hold: with width 12 and 20 bytes,
    // firstPos 9 can still scroll (13 > 12), 10 can't.
    if (delta > 0) return Length() - firstPos + 2 > size.x;
    return false;
}

void TInputLine::Draw() {
    const std::uint8_t color = MapColor(GetState(sfFocused) ? 2 : 1);
    const std::uint8_t arrows = MapColor(4);
    const int textWidth = std::max(size.x - 2, 0);
    TDrawBuffer buffer;
    buffer.MoveChar(0, ' ', color, size.x);
    // substr throws for a start past the end, so an offset beyond the text must not get there.
    if (firstPos < Length())
        buffer.MoveStr(1,
                       std::string_view(data).substr(static_cast<std::size_t>(firstPos),
                                                     static_cast<std::size_t>(textWidth)),
                       color);
    if (CanScroll(1)) buffer.MoveChar(size.x - 1, rightArrow, arrows, 1);
    if (GetState(sfSelected)) {
        if (CanScroll(-1)) buffer.MoveChar(0, leftArrow, arrows, 1);
        // Cuts the selection to the visible part: with firstPos 5, bytes 3 to 8 give left 0 and
        // right 4, so columns 1 to 4 are coloured.
        const int left = std::max(selStart - firstPos, 0);
        const int right = std::min(selEnd - firstPos, textWidth);
        for (int i = left; i < right; ++i) buffer.PutAttribute(i + 1, MapColor(3));
    }
    WriteLine(0, 0, size.x, size.y, buffer);
    SetCursor(curPos - firstPos + 1, 0);
}

void TInputLine::SetState(std::uint16_t aState, bool enable) {
    TView::SetState(aState, enable);
    // Gaining the selection, or activation while selected, marks the whole text; losing either
    // clears the mark and puts the cursor at 0. The comparison is for equality, so a call that
    // combines several flags matches none of these cases.
    if (aState == sfSelected || (aState == sfActive && GetState(sfSelected)))
        SelectAll(enable);
    else if (aState == sfFocused)
        DrawView();
}

void TInputLine::SelectAll(bool enable) {
    selStart = 0;
    selEnd = enable ? Length() : 0;
    curPos = selEnd;
    // Leaves a column for the cursor behind the text: 20 bytes in width 12 give firstPos 10, with
    // the cursor in column 11.
    firstPos = std::max(0, curPos - size.x + 2);
    DrawView();
}

void TInputLine::SetText(std::string_view text) {
    data.assign(text.substr(0, static_cast<std::size_t>(maxLen)));
    // Old positions could lie past the new text, so they all go to 0. A caller that wants the text
    // marked calls SelectAll(true) next, as THistory::DropDown does.
    curPos = firstPos = selStart = selEnd = 0;
    DrawView();
}

std::size_t TInputLine::DataSize() { return static_cast<std::size_t>(maxLen) + 1; }

// The record must have room for DataSize() bytes. That holds only while `data` is no longer than
// maxLen, which code that writes to this public member has to keep. Bytes after the NUL are left
// as they were.
void TInputLine::GetData(void* record) {
    auto* out = static_cast<char*>(record);
    std::memcpy(out, data.data(), data.size());
    out[data.size()] = '\0';
}

void TInputLine::SetData(const void* record) {
    const auto* in = static_cast<const char*>(record);
    // strnlen stops at maxLen, so a record without a NUL is read no further than that.
    data.assign(in, strnlen(in, static_cast<std::size_t>(maxLen)));
    SelectAll(true);
}

int TInputLine::MousePos(const TEvent& event) const {
    const TPoint local = MakeLocal(event.mouse.where);
    // Column 0 and places left of the view count as column 1. With firstPos 10, column 4 is byte
    // 13; a click behind the text gives its end.
    return std::clamp(std::max(local.x, 1) + firstPos - 1, 0, Length());
}

int TInputLine::MouseDelta(const TEvent& event) const {
    const TPoint local = MakeLocal(event.mouse.where);
    if (local.x <= 0) return -1;
    if (local.x >= size.x - 1) return 1;
    return 0;
}

void TInputLine::HandleMouse(TEvent& event) {
    const int delta = MouseDelta(event);
    // An arrow column counts as an arrow only while there is text to scroll to; otherwise the
    // click places the cursor. Scrolling here leaves curPos alone, and the next editing key brings
    // it back into view.
    if (delta != 0 && CanScroll(delta)) {
        // Holding the button on an arrow keeps scrolling.
        do {
            if (CanScroll(delta)) {
                firstPos += delta;
                DrawView();
            }
        } while (MouseEvent(event, evMouseAuto));
    } else if (event.mouse.doubleClick) {
        SelectAll(true);
    } else {
        // The anchor is a byte position, not a column, so it stays right when the text scrolls
        // during the drag.
        const int anchor = MousePos(event);
        do {
            if (event.what == evMouseAuto) {
                const int autoDelta = MouseDelta(event);
                // Must come before MousePos, which depends on firstPos. Scrolling on auto-repeat
                // events alone ties its speed to time, not to mouse movement.
                if (CanScroll(autoDelta)) firstPos += autoDelta;
            }
            curPos = MousePos(event);
            selStart = std::min(anchor, curPos);
            selEnd = std::max(anchor, curPos);
            DrawView();
        } while (MouseEvent(event, evMouseMove | evMouseAuto));
    }
    ClearEvent(event);
}

void TInputLine::DeleteSelection() {
    if (selStart >= selEnd) return;
    data.erase(static_cast<std::size_t>(selStart), static_cast<std::size_t>(selEnd - selStart));
    curPos = selStart;
    selStart = selEnd = 0;
}

void TInputLine::InsertChar(char c) {
    DeleteSelection();
    // sfCursorIns means overwriting. Dropping the byte at the cursor first lets a full line be
    // typed over: with maxLen 5, "abcde" and cursor 2, X gives "abXde". When inserting, a full
    // line ignores the character.
    if (GetState(sfCursorIns) && curPos < Length()) data.erase(static_cast<std::size_t>(curPos), 1);
    if (Length() < maxLen) data.insert(static_cast<std::size_t>(curPos++), 1, c);
}

void TInputLine::DeleteSelectionOr(int position) {
    // Backspace at the start passes -1 and Del at the end passes Length(); neither names a byte,
    // so nothing is deleted.
    if (selStart == selEnd && position >= 0 && position < Length()) {
        selStart = position;
        selEnd = position + 1;
    }
    DeleteSelection();
}

std::optional<int> TInputLine::MovementTarget(KeyCode code) const {
    switch (code) {
        case platform::kbLeft: return std::max(curPos - 1, 0);
        case platform::kbRight: return std::min(curPos + 1, Length());
        case platform::kbHome: return 0;
        case platform::kbEnd: return Length();
        default: return std::nullopt;
    }
}

void TInputLine::MoveCursor(int target, bool extendSelection) {
    const int oldPos = curPos;
    curPos = target;
    if (!extendSelection) {
        selStart = selEnd = 0;
        return;
    }
    // A fresh Shift+movement starts the selection at the old cursor; a running one keeps
    // the end the cursor is not at.
    const int anchor = selStart == selEnd ? oldPos : oldPos == selStart ? selEnd : selStart;
    selStart = std::min(anchor, curPos);
    selEnd = std::max(anchor, curPos);
}

bool TInputLine::HandleKey(const KeyDownEvent& key) {
    // WordStar control keys become arrow codes here, so the code below needs no cases for them.
    const KeyCode code = CtrlToArrow(key.keyCode);
    if (const std::optional<int> target = MovementTarget(code)) {
        MoveCursor(*target, IsShifted(key));
        return true;
    }
    switch (code) {
        case platform::kbBack: DeleteSelectionOr(curPos - 1); return true;
        case platform::kbDel: DeleteSelectionOr(curPos); return true;
        case platform::kbIns:
            if (GetState(sfCursorIns))
                NormalCursor();
            else
                BlockCursor();
            return true;
        case kbCtrlY:
            data.clear();
            // firstPos may still point past the empty text; ScrollToCursor sets it right before
            // the redraw.
            curPos = selStart = selEnd = 0;
            return true;
        default:
            // Enter, Tab and Esc are control codes and end here unhandled, free for other views to
            // use.
            if (!IsTypable(key.CharCode())) return false;
            InsertChar(key.CharCode());
            return true;
    }
}

void TInputLine::ScrollToCursor() {
    curPos = std::clamp(curPos, 0, Length());
    if (firstPos > curPos) firstPos = curPos;
    // Moves just far enough: with width 12 and firstPos 0, cursor 15 gives firstPos 5 and puts the
    // cursor in column 11.
    firstPos = std::max({firstPos, curPos - size.x + 2, 0});
}

void TInputLine::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    if (!GetState(sfSelected)) return;
    if (event.what == evMouseDown) {
        HandleMouse(event);
    } else if (event.what == evKeyDown && HandleKey(event.keyDown)) {
        ScrollToCursor();
        DrawView();
        ClearEvent(event);
    }
}

}  // namespace textui
