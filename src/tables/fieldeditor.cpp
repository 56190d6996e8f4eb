/*
 * Edits one table field in place, in the bytes of its row. A key code first becomes a command, an
 * insert toggle or a character for Type, which changes a text directly in its stored characters
 * and a number by formatting the value, editing that text and parsing it back. Enter must pick the
 * field before Type can change anything; the cursor position, sign flag and scroll that it resets
 * carry over from key to key. Place turns the field and this state into the clipped piece to draw.
 */
#include "tables/fieldeditor.h"

#include <algorithm>

#include "tables/real6.h"
#include "tables/rowrecord.h"
#include "tables/tablecommands.h"
#include "textui/drivers.h"

namespace tables {

namespace {

// Control characters the editor gives a meaning of its own.
constexpr char kRightInField = 4;   // what Right becomes inside a text field
constexpr char kLeftInField = 19;   // what Left becomes inside a text field
constexpr char kDelete = 7;
constexpr char kBackspace = 8;
constexpr char kClearField = 20;    // Ctrl-T
constexpr char kClearRow = 25;      // Ctrl-Y
constexpr char kLastControl = 26;

constexpr char kHiddenLeft = '\x11';   // ◄
constexpr char kHiddenRight = '\x10';  // ►

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

EditorKey Command(std::uint16_t command) { return {EditorKey::Kind::Command, 0, command}; }

// Gives 0 for a key that moves nothing, which the caller takes as no command.
std::uint16_t CursorCommand(platform::KeyCode key) {
    using namespace platform;
    switch (key) {
    case kbCtrlRight:
    case kbRight: return cmNextField;
    case kbCtrlLeft:
    case kbLeft:
    case kbShiftTab: return cmPrevField;
    case kbHome: return cmFirstField;
    case kbEnd: return cmLastField;
    case kbUp: return cmRowUp;
    case kbDown: return cmRowDown;
    case kbPgUp: return cmPageUp;
    case kbPgDn: return cmPageDown;
    case kbCtrlHome: return cmPageTop;
    case kbCtrlEnd: return cmPageBottom;
    case kbCtrlPgUp: return cmFirstRow;
    case kbCtrlPgDn: return cmLastRow;
    default: return 0;
    }
}

// The edit text of a value that does not fit the field: zero, " 0.0" for "rr.r".
std::string ZeroEditText(int width, int decimals) {
    std::string text(static_cast<std::size_t>(width), '0');
    // For a width of 4 with one decimal, one blank goes in front and the digit before the point
    // stays: " 000" becomes " 0.0".
    const int blanks = width - decimals - 2;
    if (blanks > 0) std::fill_n(text.begin(), blanks, ' ');
    if (decimals > 0) text[static_cast<std::size_t>(width - decimals - 1)] = '.';
    return text;
}

// The blank just in front of the first digit becomes the minus sign.
void PutMinusBeforeDigits(std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first != std::string::npos && first > 0) text[first - 1] = '-';
}

// Blank, minus, point and '0' all sort at or below '0' in ASCII, so this holds for a text with no
// digit from 1 to 9, such as " -0.0".
bool AllAtMostZero(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c <= '0'; });
}

}  // namespace

EditorKey TranslateEditorKey(platform::KeyCode key, const EditorKeyContext& context) {
    using namespace platform;
    // Enter and Esc have character codes of their own, so they are picked out before the low byte
    // test below would type them.
    if (key == kbEnter) return Command(context.lastItem ? cmNewLine : cmNextField);
    if (key == kbEsc) return Command(cmCommitField);
    key = textui::CtrlToArrow(key);
    if (context.freshField && context.insertMode) {
        // Arrows leave a field that was just entered.
        if (key == kbRight) key = kbCtrlRight;
        else if (key == kbLeft) key = kbCtrlLeft;
    } else if (context.textField) {
        // Both codes have a nonzero low byte, so the test below hands them to Type instead of
        // CursorCommand. In a number the arrow keeps its code and leaves the field.
        if (key == kbRight) key = kRightInField;
        else if (key == kbLeft) key = kLeftInField;
    }
    if (key == kbDel) key = kDelete;
    // Tab has a character code too, so it is swapped for Ctrl-Right, which CursorCommand turns
    // into cmNextField.
    if (key == kbTab) key = kbCtrlRight;

    if (const char c = static_cast<char>(key & 0xFF); c != 0) return {EditorKey::Kind::Type, c, 0};
    if (key == kbIns) return {EditorKey::Kind::ToggleInsert, 0, 0};
    if (const std::uint16_t command = CursorCommand(key)) return Command(command);
    return {};
}

void ClearFieldData(std::span<std::uint8_t> row, const TemplateItem& field) {
    // A field that would reach past the end of the row is left alone.
    if (!field.IsField() || std::size_t{field.DataOffset} + field.DataSize > row.size()) return;
    const auto bytes = row.subspan(field.DataOffset, field.DataSize);
    std::fill(bytes.begin(), bytes.end(), static_cast<std::uint8_t>(field.PadChar));
    // The fill also covers the length byte in front of the characters, so a text gets its length
    // of 0 back.
    if (field.IsText()) bytes[0] = 0;
}

void FieldEditor::Enter(const TemplateItem& field) {
    // Keeps a pointer, so the item must outlive its time in the editor.
    field_ = &field;
    freshField_ = true;
    // Starting from a new state also drops a minus still pending from the previous field.
    state_ = {.editing = true};
    // A number is edited from the last digit before its point.
    editPos_ = field.IsNumeric()
                   ? static_cast<std::uint16_t>(std::max(field.EditCount - field.Decimals - 1, 0))
                   : 0;
    fieldScroll_ = 0;
}

// field_ stays set, so Place can still draw the field, now in its Formatted look.
void FieldEditor::Leave() { state_ = {.leaving = true}; }

FieldShow FieldEditor::Show() const {
    if (!state_.editing) return FieldShow::Formatted;
    return state_.negative ? FieldShow::EditingNegative : FieldShow::Editing;
}

TypeOutcome FieldEditor::Type(std::span<std::uint8_t> row, char c, bool insertMode) {
    if (!field_ || std::size_t{field_->DataOffset} + field_->DataSize > row.size()) return {};
    if (field_->IsNumeric()) return TypeNumber(row, c);
    if (field_->IsText()) return TypeText(row, c, insertMode);
    return {};
}

TypeOutcome FieldEditor::TypeText(std::span<std::uint8_t> row, char c, bool insertMode) {
    const TemplateItem& field = *field_;
    const auto bytes = row.subspan(field.DataOffset, field.DataSize);
    // The first byte is the length, the n bytes after it are the characters. The cursor may stand
    // beyond the length, up to n - 1.
    const auto chars = bytes.subspan(1);
    const int n = static_cast<int>(chars.size());
    // A damaged length byte counts as a full field.
    int length = std::min<int>(bytes[0], n);
    int i = editPos_;
    auto at = [&](int k) -> std::uint8_t& { return chars[static_cast<std::size_t>(k)]; };
    auto pad = [&](int from, int to) {
        for (int k = from; k < to; ++k) at(k) = ' ';
    };

    TypeOutcome outcome;
    if (field.TypeLetter == 'S' && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    switch (c) {
    case kBackspace:
        if (i == 0) break;
        --i;
        [[fallthrough]];
    case kDelete:
        // Backspace arrives here one position further left: in "ABC" with the cursor at 2 it
        // removes the B and leaves "AC" with the cursor at 1. Past the end of the text nothing is
        // removed, yet Backspace still moves the cursor.
        if (i < length) {
            for (int k = i; k < n - 1; ++k) at(k) = at(k + 1);
            at(n - 1) = ' ';
            --length;
            outcome.modified = true;
        }
        break;
    case kRightInField:
        if (i < n - 1) ++i;
        else outcome.request = EditRequest::NextField;
        break;
    case kLeftInField:
        if (i > 0) --i;
        else outcome.request = EditRequest::PrevField;
        break;
    case kClearField:
        ClearFieldData(row, field);
        length = 0;
        i = 0;
        outcome.modified = outcome.fieldCleared = true;
        break;
    case kClearRow:
        outcome.request = EditRequest::ClearRow;
        i = 0;
        break;
    default: {
        // The cast keeps letters above 127 from turning negative where char is signed and being
        // dropped as control codes.
        if (static_cast<unsigned char>(c) <= kLastControl) break;
        bool taken = false;
        if (insertMode) {
            // A text whose last position is blank still has room, as that blank is pushed out: in
            // a field of 3, "AB " with X typed at 0 becomes "XAB" and keeps its length.
            const bool full = at(n - 1) != ' ' && at(n - 1) != 0 && length == n;
            if (!full) {
                // Blanks bridge the gap between the text and the cursor: with length 2 and the
                // cursor at 4, positions 2 and 3 are blanked and the length becomes 5.
                if (i > length) {
                    pad(length, i);
                    length = i + 1;
                } else {
                    length = std::min(length + 1, n);
                }
                for (int k = n - 1; k > i; --k) at(k) = at(k - 1);
                at(i) = static_cast<std::uint8_t>(c);
                taken = true;
            }
        } else {
            // Overtyping inside the text keeps its length; at or past the end the text grows to
            // reach the cursor.
            if (i >= length) {
                pad(length, i);
                length = i + 1;
            }
            at(i) = static_cast<std::uint8_t>(c);
            taken = true;
        }
        outcome.modified = taken;
        // A refused character leaves the cursor where it is. At the last position the next field
        // is requested whether the character was taken or not.
        if (i < n - 1) {
            if (taken) ++i;
        } else {
            outcome.request = EditRequest::NextField;
        }
    }
    }
    if (outcome.modified && !outcome.fieldCleared) bytes[0] = static_cast<std::uint8_t>(length);
    editPos_ = static_cast<std::uint16_t>(i);
    return outcome;
}

// Between keys the number lives in the row, so its edit text is rebuilt from the value for each
// key. The stored value isn't negative while its digits are 0, so state_.negative remembers a
// minus typed ahead of them.
TypeOutcome FieldEditor::TypeNumber(std::span<std::uint8_t> row, char c) {
    const TemplateItem& field = *field_;
    TypeOutcome outcome;
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    // The first key that looks like a number replaces the value.
    if (freshField_ && (upper == '-' || upper == '.' || IsDigit(upper) || (upper >= 'A' && upper <= 'F'))) {
        ClearFieldData(row, field);
        outcome.modified = outcome.fieldCleared = true;
    }
    if (!(c == kBackspace || c == kDelete || c == kClearField || c == kClearRow || c == '-' || c == '.' ||
          IsDigit(c)))
        return outcome;

    const int decimals = field.Decimals;
    const int width = decimals > 0 ? field.EditCount + 1 : field.EditCount;
    std::string s = NumericEditText(FieldValue(row, field), field);
    if (static_cast<int>(s.size()) > width) s = ZeroEditText(width, decimals);
    const std::size_t point = s.find('.');
    // dp is the index of the point, or the text's length without one. For "rr.r" holding 5 the
    // text is " 5.0", with dp 2 and the units at dp - 1.
    const int dp = decimals > 0 && point != std::string::npos ? static_cast<int>(point) : static_cast<int>(s.size());
    const int size = static_cast<int>(s.size());
    // Marks how far typing has got: dp - 1 while whole digits are entered, dp once the point is
    // typed, beyond it the decimal last entered.
    int i = std::max<int>(editPos_, dp - 1);
    auto at = [&](int k) -> char& { return s[static_cast<std::size_t>(k)]; };
    auto zeroDecimals = [&] {
        for (int k = dp + 1; k < size; ++k) at(k) = '0';
    };

    bool taken = false;
    switch (c) {
    case kBackspace:
    case kDelete:
        if (i == dp - 1) {
            // The integer part moves right, losing its last digit.
            zeroDecimals();
            if (dp > 1) {
                // "12.5" has become "12.0" by now and ends as " 1.0".
                for (int k = dp - 1; k > 0; --k) at(k) = at(k - 1);
                at(0) = ' ';
                // The last digit is gone and the minus has moved into the units: "-5.0" has become
                // " -.0" and ends as " 0.0".
                if (at(dp - 1) == '-') {
                    at(dp - 1) = '0';
                    state_.negative = false;
                }
            } else {
                at(0) = '0';
            }
        } else if (i == dp) {
            // No decimal has been typed yet, so this takes back the point alone.
            i = dp - 1;
        } else {
            at(i) = '0';
            // Erasing the first decimal takes back the point as well: "12.5" becomes "12.0" with
            // the cursor on the units.
            if (--i == dp) i = dp - 1;
        }
        if (AllAtMostZero(s)) state_.negative = false;
        taken = true;
        break;
    case kClearField:
        // taken stays false here, or the edit text, which still holds the old value, would be
        // written back over the cleared field.
        ClearFieldData(row, field);
        state_.negative = false;
        i = dp - 1;
        outcome.modified = outcome.fieldCleared = true;
        break;
    case kClearRow:
        outcome.request = EditRequest::ClearRow;
        state_.negative = false;
        i = dp - 1;
        break;
    case '.':
        if (decimals > 0) {
            // Zeroing the decimals lets the digits typed next form the whole fraction: 12.5 turns
            // into 12.0, and a 7 then gives 12.7.
            i = dp;
            zeroDecimals();
            taken = true;
        }
        break;
    case '-':
        // A minus needs the type letter r, a blank in front and no minus yet: in "rrr.r" the text
        // "  5.0" becomes " -5.0".
        if (field.TypeLetter == 'r' && at(0) == ' ' && dp > 1 && s.find('-') == std::string::npos) {
            state_.negative = true;
            PutMinusBeforeDigits(s);
            taken = true;
        }
        break;
    default:  // a digit
        // While the value is still 0 the rebuilt text has no minus, so a pending one goes back in
        // before the digit: in "rrr.r", "  0.0" becomes " -0.0" and a 5 makes it " -5.0".
        if (state_.negative && s.find('-') == std::string::npos && at(0) == ' ') PutMinusBeforeDigits(s);
        if (i == dp - 1) {
            // With the first place taken the whole part is full and the digit is dropped: "12.0"
            // accepts no third one.
            if (at(0) == ' ' || at(0) == '0') {
                // A lone 0 is a placeholder and is replaced, while other digits move left: " 0.0"
                // and 5 give " 5.0", then 2 gives "52.0".
                const bool loneZero = dp > 1 && at(dp - 1) == '0' && (at(dp - 2) == ' ' || at(dp - 2) == '-');
                if (dp > 1 && !loneZero)
                    for (int k = 0; k < dp - 1; ++k) at(k) = at(k + 1);
                at(dp - 1) = c;
                taken = true;
            }
        } else {
            // Once the last decimal is filled, a further digit changes nothing and the cursor
            // stays.
            if (i + 1 < size) at(i + 1) = c;
            if (i < size - 1) ++i;
            taken = true;
        }
    }
    editPos_ = static_cast<std::uint16_t>(std::max(i, 0));
    if (taken) {
        SetFieldValue(row, field, ParseDecimal(s).value_or(0.0));
        outcome.modified = true;
    }
    return outcome;
}

FieldOnScreen FieldEditor::Place(std::span<const std::uint8_t> row, int scrollX, int viewWidth) {
    if (!field_) return {};
    std::string text = DisplayText(*field_, row, Show());
    const int length = static_cast<int>(text.size());
    // A field at column 10 seen with scrollX 12 starts at -2, so of its five characters three are
    // visible, from column 0 on.
    const int start = field_->Column - scrollX;
    const int x0 = std::max(start, 0);
    const int visible = std::min(start + length, viewWidth) - x0;
    if (visible <= 0) return {};

    FieldOnScreen placed;
    placed.column = x0;
    placed.width = visible;
    if (!state_.editing) {
        // Clipped at the left, the field shows its right end.
        if (length > visible && start < 0) text.erase(0, static_cast<std::size_t>(length - visible));
    } else {
        // The cursor's character, 1-based: the editable position EditPos, or the last one.
        int cursor = 0, editable = 0;
        // Literals of the picture are stepped over: in "rr.r" position 2 is the digit after the
        // point, which gives cursor 4.
        for (int k = 0; k < length; ++k) {
            if (field_->Picture[static_cast<std::size_t>(k)] != 0) continue;
            cursor = k + 1;
            if (editable++ == editPos_) break;
        }
        if (length > visible) {
            // The scroll kept from the last call changes when the cursor would leave the visible
            // part. Ten characters in a width of 5, with the cursor on the eighth, scroll by 3 and
            // put it in the last column.
            int scroll = fieldScroll_;
            if (editPos_ == 0) scroll = 0;
            if (editPos_ == field_->EditCount) scroll = length - visible;
            if (cursor - 1 <= scroll) scroll = cursor - 1;
            text.erase(0, static_cast<std::size_t>(scroll));
            cursor -= scroll;
            if (cursor > visible) {
                const int more = cursor - visible;
                text.erase(0, static_cast<std::size_t>(more));
                scroll += more;
                cursor -= more;
            }
            // Saved before the markers shift the text, so that the room made for them doesn't add
            // up from call to call.
            fieldScroll_ = static_cast<std::uint16_t>(scroll);
            if (visible > 3) {
                // Takes the cursor off the last column, where the right marker would cover its
                // character.
                if (cursor == visible && static_cast<int>(text.size()) > visible) {
                    text.erase(0, 1);
                    --cursor;
                    ++scroll;
                }
                if (scroll > 0) {
                    // In the first column the marker goes in front of the cursor's character
                    // instead of over it.
                    if (cursor == 1) {
                        text.insert(text.begin(), kHiddenLeft);
                        ++cursor;
                    } else {
                        text[0] = kHiddenLeft;
                    }
                }
                // Tested after the left marker, whose insertion can push a character out of view.
                if (static_cast<int>(text.size()) > visible) text[static_cast<std::size_t>(visible - 1)] = kHiddenRight;
            }
        }
        placed.cursor = x0 + cursor - 1;
    }
    text.resize(static_cast<std::size_t>(visible), ' ');
    placed.text = std::move(text);
    return placed;
}

}  // namespace tables
