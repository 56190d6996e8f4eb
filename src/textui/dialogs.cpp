/*
 * Implements the dialog window and its plain controls: button, static text and label. They
 * cooperate through events more than direct calls: the dialog turns Enter into a cmDefault
 * broadcast, the default button answers by putting its command in the queue, and the dialog ends
 * its modal run when that command comes round. Buttons also use broadcasts to pass the default
 * role between them, and labels use them to follow the focus of their linked view. Broadcast
 * handling therefore depends on the eventMask bits set in the constructors.
 */
#include "textui/dialogs.h"

#include "platform/cp852.h"

namespace textui {
namespace {

constexpr TPalette cpDialog =
    "\x20\x21\x22\x23\x24\x25\x26\x27\x28\x29\x2A\x2B\x2C\x2D\x2E\x2F"
    "\x30\x31\x32\x33\x34\x35\x36\x37\x38\x39\x3A\x3B\x3C\x3D\x3E\x3F";
constexpr TPalette cpButton = "\x0A\x0B\x0C\x0D\x0E\x0E\x0E\x0F";
constexpr TPalette cpStaticText = "\x06";
constexpr TPalette cpLabel = "\x07\x08\x09\x09";

// The button's shadow: lower half block, full block, upper half block.
constexpr char kShadowTop = '\xDC', kShadowSide = '\xDB', kShadowBottom = '\xDF';

// A key chooses a control by Alt+its letter, or by the bare letter when the focused view
// passed it on (the post-process phase).
bool ChoosesByHotKey(const TEvent& event, char hot, const TGroup* owner) {
    // Zero stands for no hot key. It is ruled out first because a key with character code 0 would
    // otherwise match it.
    if (hot == 0) return false;
    if (event.keyDown.keyCode == GetAltCode(hot)) return true;
    // The typed letter is upper-cased before the comparison, so hot must be an upper-case letter:
    // typing o matches O.
    return owner && owner->phase == Phase::phPostProcess && platform::Cp852Upper(event.keyDown.CharCode()) == hot;
}

}  // namespace

// Dialog.

TDialog::TDialog(const TRect& bounds, std::string_view aTitle) : TWindow(bounds, aTitle, wnNoNumber) {
    // Replaces what the TWindow constructor set up: a dialog keeps its size when its owner is
    // resized, and can be moved and closed but not resized or zoomed.
    growMode = 0;
    flags = wfMove | wfClose;
}

TPalette TDialog::GetPalette() const { return cpDialog; }

void TDialog::HandleEvent(TEvent& event) {
    // The base class goes first, so a control that uses Esc or Enter itself can clear the key
    // before the dialog acts on it.
    TWindow::HandleEvent(event);
    if (event.what == evKeyDown) {
        if (event.keyDown.keyCode == platform::kbEsc) {
            TEvent cancel;
            cancel.what = evCommand;
            cancel.message.command = cmCancel;
            PutEvent(cancel);
            ClearEvent(event);
        } else if (event.keyDown.keyCode == platform::kbEnter) {
            TEvent pressDefault;
            pressDefault.what = evBroadcast;
            pressDefault.message.command = cmDefault;
            PutEvent(pressDefault);
            ClearEvent(event);
        }
    } else if (event.what == evCommand) {
        switch (event.message.command) {
        case cmOK:
        case cmCancel:
        case cmYes:
        case cmNo:
            // Only a modal dialog is ended by these commands. Otherwise the event is left
            // uncleared for other views.
            if (state & sfModal) {
                EndModal(event.message.command);
                ClearEvent(event);
            }
            break;
        default: break;
        }
    }
}

// Cancelling skips the subviews' checks, so a dialog with unacceptable input can still be left.
bool TDialog::Valid(std::uint16_t command) { return command == cmCancel || TGroup::Valid(command); }

// Button.

TButton::TButton(const TRect& bounds, std::string_view aTitle, std::uint16_t aCommand, std::uint8_t aFlags)
    : TView(bounds), title(aTitle), command(aCommand), flags(aFlags), amDefault((aFlags & bfDefault) != 0) {
    // The pre-process and post-process phases let a button see its hot key while another control
    // has the focus; evBroadcast is needed for the default role and for command changes.
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    eventMask |= evBroadcast;
    if (!CommandEnabled(aCommand)) state |= sfDisabled;
}

TButton::~TButton() = default;

TPalette TButton::GetPalette() const { return cpButton; }

void TButton::Draw() { DrawState(false); }

void TButton::DrawState(bool down) {
    // Each colour is a pair: the low byte paints the face and the normal letters, the high byte
    // the highlighted letter. Disabled comes before selected, and selected before default; the
    // disabled pair uses one index twice, so its hot letter does not stand out.
    std::uint16_t cButton = GetColor(0x0501);
    if (state & sfDisabled) cButton = GetColor(0x0404);
    else if ((state & sfActive) && (state & sfSelected)) cButton = GetColor(0x0703);
    else if ((state & sfActive) && amDefault) cButton = GetColor(0x0602);
    const auto face = static_cast<std::uint8_t>(cButton & 0xFF);
    const auto shadow = static_cast<std::uint8_t>(GetColor(8));
    const int s = size.x - 1;
    // The last row belongs to the shadow, so the title is centred over the rows above it: row 0
    // for a height of 2 or 3, row 1 for 4.
    const int titleRow = size.y / 2 - 1;
    TDrawBuffer b;
    for (int y = 0; y <= size.y - 2; ++y) {
        b.MoveChar(0, ' ', face, size.x);
        b.PutAttribute(0, shadow);
        int indent;
        if (down) {
            // Pressed: the face moves right onto its shadow.
            b.PutAttribute(1, shadow);
            indent = 2;
        } else {
            b.PutAttribute(s, shadow);
            b.PutChar(s, y == 0 ? kShadowTop : kShadowSide);
            indent = 1;
        }
        if (y == titleRow) {
            int l = 1;
            // For a width of 10 and a two-letter title, s is 9 and l is (9 - 2 - 1) / 2 = 3, so
            // the title starts at column 4, or 5 when pressed. A title too long to centre starts
            // at l = 1.
            if (!(flags & bfLeftJust)) l = std::max(1, (s - CStrLen(title) - 1) / 2);
            b.MoveCStr(indent + l, title, cButton);
        }
        WriteLine(0, y, size.x, 1, b);
    }
    b.MoveChar(0, ' ', shadow, 2);
    // Starts at column 2, one to the right of the face, which makes the shadow look cast to the
    // side. It is blanked while the button is down.
    b.MoveChar(2, down ? ' ' : kShadowBottom, shadow, s - 1);
    WriteLine(0, size.y - 1, size.x, 1, b);
}

void TButton::HandleEvent(TEvent& event) {
    TRect clickRect = GetExtent();
    ++clickRect.a.x;
    --clickRect.b.x;
    --clickRect.b.y;
    // Clicks on the left margin, the shadow column or the bottom row are dropped before the base
    // class sees them, so they have no effect on the button.
    if (event.what == evMouseDown && !clickRect.Contains(MakeLocal(event.mouse.where))) ClearEvent(event);
    TView::HandleEvent(event);
    switch (event.what) {
    case evMouseDown: {
        // The pressed face is drawn one column further right, so the tracked area grows by that
        // column.
        ++clickRect.b.x;
        bool down = false;
        do {
            // True just when the pointer has crossed the edge, so the button is redrawn on a
            // change and not at every move. Releasing outside leaves down false and presses
            // nothing.
            if (down != clickRect.Contains(MakeLocal(event.mouse.where))) {
                down = !down;
                DrawState(down);
            }
        } while (MouseEvent(event, evMouseMove));
        if (down) {
            Press();
            DrawState(false);
        }
        ClearEvent(event);
        break;
    }
    case evKeyDown:
        if (ChoosesByHotKey(event, HotKey(title), owner) ||
            ((state & sfFocused) && event.keyDown.CharCode() == ' ')) {
            Press();
            ClearEvent(event);
        }
        break;
    case evBroadcast:
        switch (event.message.command) {
        case cmDefault:
            if (amDefault && !(state & sfDisabled)) {
                Press();
                ClearEvent(event);
            }
            break;
        case cmGrabDefault:
        case cmReleaseDefault:
            if (flags & bfDefault) {
                // The button built with bfDefault gives the role up while another button has the
                // focus and takes it back on release.
                amDefault = event.message.command == cmReleaseDefault;
                DrawView();
            }
            break;
        case cmCommandSetChanged:
            // True when the button's state no longer agrees with the command: disabled though the
            // command is enabled, or the reverse. The broadcast is not cleared, so other buttons
            // can update too.
            if (((state & sfDisabled) != 0) == CommandEnabled(command)) {
                SetState(sfDisabled, !CommandEnabled(command));
                DrawView();
            }
            break;
        default: break;
        }
        break;
    default: break;
    }
}

void TButton::SetState(std::uint16_t aState, bool enable) {
    TView::SetState(aState, enable);
    if (aState & (sfSelected | sfActive)) DrawView();
    if (aState & sfFocused) MakeDefault(enable);
}

// A focused button stands in for the default one, so Enter presses the button in focus.
void TButton::MakeDefault(bool enable) {
    if (flags & bfDefault) return;
    // On gaining focus the flagged button gives up the role before this one takes it, and on
    // losing focus it gets the role back, so Enter has one button to press.
    Message(owner, evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
    amDefault = enable;
    DrawView();
}

void TButton::Press() {
    // Sent before the command, so views that keep a history can record their input while the
    // dialog is still open.
    Message(owner, evBroadcast, cmRecordHistory, nullptr);
    if (flags & bfBroadcast) {
        Message(owner, evBroadcast, command, this);
    } else {
        TEvent e;
        e.what = evCommand;
        e.message.command = command;
        e.message.infoPtr = this;
        // The command is queued and not handled here, so the button's handler returns before a
        // modal dialog ends.
        PutEvent(e);
    }
}

// Static text.

TStaticText::TStaticText(const TRect& bounds, std::string_view aText) : TView(bounds), text(aText) {}

TPalette TStaticText::GetPalette() const { return cpStaticText; }

// Wraps the text one row at a time. With width 8, "one two three" runs to position 13, past the
// limit, and falls back to 7, so the rows are "one two" and "three". Text beyond the last row is
// not drawn; rows past the end of the text are blank.
void TStaticText::Draw() {
    const auto color = static_cast<std::uint8_t>(GetColor(1));
    const std::string s = GetText();
    const std::size_t l = s.size();
    const auto width = static_cast<std::size_t>(std::max(0, size.x));
    auto isBreak = [&s](std::size_t i) { return s[i] == '\r' || s[i] == '\n'; };
    std::size_t p = 0;
    bool center = false;
    TDrawBuffer b;
    for (int y = 0; y < size.y; ++y) {
        b.MoveChar(0, ' ', color, size.x);
        if (p < l) {
            // A \x03 at the start of a row centres it and the rows wrapped from it, until a line
            // break turns centring off.
            if (s[p] == '\x03') {
                center = true;
                ++p;
            }
            const std::size_t start = p;
            std::size_t lastWordEnd;
            // Take whole words while they fit.
            do {
                lastWordEnd = p;
                while (p < l && s[p] == ' ') ++p;
                while (p < l && s[p] != ' ' && !isBreak(p)) ++p;
            } while (p < l && p < start + width && !isBreak(p));
            // With no earlier word end in this row, the word is longer than the row and is cut at
            // the full width.
            if (p > start + width) p = lastWordEnd > start ? lastWordEnd : start + width;
            const int indent = center ? static_cast<int>((width - (p - start)) / 2) : 0;
            b.MoveBuf(indent, std::string_view(s).substr(start, p - start), color, static_cast<int>(p - start));
            while (p < l && s[p] == ' ') ++p;
            if (p < l && isBreak(p)) {
                center = false;
                // A \r\n pair counts as one break; a lone \r or \n works as well.
                if (s[p] == '\r' && p + 1 < l && s[p + 1] == '\n') ++p;
                ++p;
            }
        }
        WriteLine(0, y, size.x, 1, b);
    }
}

// Label.

TLabel::TLabel(const TRect& bounds, std::string_view aText, TView* aLink)
    : TStaticText(bounds, aText), link(aLink) {
    // The label itself is not made selectable, so these phases are how it gets to see its hot key.
    options |= ofPreProcess | ofPostProcess;
    eventMask |= evBroadcast;
}

TPalette TLabel::GetPalette() const { return cpLabel; }

void TLabel::Draw() {
    const std::uint16_t color = light ? GetColor(0x0402) : GetColor(0x0301);
    TDrawBuffer b;
    b.MoveChar(0, ' ', static_cast<std::uint8_t>(color), size.x);
    b.MoveCStr(1, text, color);
    WriteLine(0, 0, size.x, 1, b);
}

void TLabel::HandleEvent(TEvent& event) {
    TStaticText::HandleEvent(event);
    auto focusLink = [this, &event] {
        // The event is cleared even when the link is missing or cannot take the focus, so a click
        // or hot key on the label goes no further.
        if (link && (link->options & ofSelectable) && !(link->state & sfDisabled)) link->Focus();
        ClearEvent(event);
    };
    if (event.what == evMouseDown) {
        focusLink();
    } else if (event.what == evKeyDown) {
        if (ChoosesByHotKey(event, HotKey(text), owner)) focusLink();
    } else if (event.what == evBroadcast && link &&
               (event.message.command == cmReceivedFocus || event.message.command == cmReleasedFocus)) {
        // The broadcast may concern another view, so the link's own state is read instead of
        // trusting the message.
        light = (link->state & sfFocused) != 0;
        DrawView();
    }
}

}  // namespace textui
