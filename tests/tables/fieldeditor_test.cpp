/*
 * Types keys into a single-field editor working on an in-memory row record, then compares the
 * shown text, the edit place, the stored bytes and the request handed back to the view.
 * EditedField parses a template and writes a starting value straight into the record; the editor
 * changes those same bytes key by key, and the checks read them back. Key translation is tested
 * without a record: a key code and a context go in, and a character, a command, an insert toggle
 * or a refusal comes out. Freshness matters to both halves, since it decides whether a first digit
 * replaces a number and whether an arrow leaves the field.
 */
#include "tables/fieldeditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp852.h"
#include "tables/rowrecord.h"
#include "tables/tablecommands.h"

namespace tables {
namespace {

using Kind = EditorKey::Kind;

// One field of a template, its row record and an editor on it, typed into the way the
// table view types: every key ends the field's freshness.
class EditedField {
public:
    // The record starts as all zero bytes. Enter runs before a test puts its value in, so Holding
    // changes the bytes under an editor that is already on the field and still fresh.
    explicit EditedField(std::string rowTemplate) : layout_(ParseTemplate(rowTemplate)), row_(layout_.RecordSize) {
        editor_.Enter(item());
    }
    // Only the first field of the template is edited; a second one, as in "ss|s", is there to show
    // that its bytes stay untouched.
    const TemplateItem& item() const { return layout_.Items.front(); }
    std::vector<std::uint8_t>& row() { return row_; }
    FieldEditor& editor() { return editor_; }

    // Both overloads write into the record without going through the editor, so the first key
    // typed afterwards still counts as the first one in the field.
    EditedField& Holding(double value) {
        SetFieldValue(row_, item(), value);
        return *this;
    }
    EditedField& Holding(std::string_view text) {
        SetFieldText(row_, item(), text);
        return *this;
    }
    TypeOutcome Type(char c, bool insertMode = true) {
        const TypeOutcome outcome = editor_.Type(row_, c, insertMode);
        // Cleared after the key and not before: the first key has to see a fresh field, or the 7
        // typed on 12.5 would not start a new number.
        editor_.SetFreshField(false);
        return outcome;
    }
    // Formats the current bytes together with the editor's own state, so it gives the field as it
    // looks during editing.
    std::string Shown() const { return DisplayText(item(), row_, editor_.Show()); }
    std::string_view Text() const { return FieldText(row_, item()); }

private:
    // The declaration order matters: members are built in this order, and the size of row_ is read
    // from layout_.
    TemplateLayout layout_;
    std::vector<std::uint8_t> row_;
    FieldEditor editor_;
};

TEST(FieldEditor, NumericSequences) {
    struct Case {
        const char* rowTemplate;
        double start;
        // One character is one key, control codes included, so the length of this string is the
        // number of keys.
        std::string keys;
        std::vector<std::string> shown;  // after each key
    };
    // In the first case 7 replaces 12.5 and 3 makes it 73. The 1 is refused because both integer
    // places are taken, the point moves to the decimal, and 5 gives 73.5. The three Backspaces
    // then take away the 5, the 3 and the 7 in turn, crossing the point without a key of their own
    // for it.
    const Case cases[] = {
        // The first key replaces the value; digits enter at the right of the integer part.
        {"rr.r", 12.5, "731.5\b\b\b", {" 7.0", "73.0", "73.0", "73.0", "73.5", "73.0", " 7.0", " 0.0"}},
        {"rr.r", 0, "5-", {" 5.0", "-5.0"}},
        {"rr.r", 0, "-5", {"-0.0", "-0.0"}},  // the minus takes the only free place
        {"rr.r", 0, ".\b", {" 0.0", " 0.0"}},
        {"rr.r", 0, "5.25", {" 5.0", " 5.0", " 5.2", " 5.2"}},  // one decimal place only
        {"rr.r", 0, "5-\b", {" 5.0", "-5.0", " 0.0"}},        // the minus goes with the digit
        {"rr.r", 12.5, "\x14", {" 0.0"}},                      // Ctrl-T
        {"rr.r", 100, "\b", {" 0.0"}},      // a value that does not fit edits from zero
        {"rr.r", 12.5, "x", {"12.5"}},      // not a number: the value stays
        {"rr.r", 12.5, "A", {" 0.0"}},      // a hex letter clears first, then is refused
        {"rr      ", 7, "123", {" 1      ", "12      ", "12      "}},
        {"RR.R", 5, "-", {" 0.0"}},         // upper case: no negative values
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rowTemplate) + " keys " + c.keys);
        EditedField field(c.rowTemplate);
        field.Holding(c.start);
        // Guards the indexing of shown below: a case with fewer results than keys would read past
        // the end of the vector. A mismatch ends the whole test, not just this case.
        ASSERT_EQ(c.keys.size(), c.shown.size());
        for (std::size_t k = 0; k < c.keys.size(); ++k) {
            field.Type(c.keys[k]);
            // Compared after every key, so a wrong step in the middle is caught even when later
            // keys would hide it.
            EXPECT_EQ(field.Shown(), c.shown[k]) << "after key " << k;
        }
    }
}

TEST(FieldEditor, NumericCursorAndStoredValue) {
    EditedField field("rr.r");
    field.Holding(12.5);
    for (char c : std::string("73.5")) field.Type(c);
    // Edit places count the template's characters from 0: in "rr.r" the integer places are 0 and
    // 1, the point is 2 and the decimal is 3.
    EXPECT_EQ(field.editor().EditPos(), 3);  // on the decimal
    EXPECT_DOUBLE_EQ(FieldValue(field.row(), field.item()), 73.5);
    field.Type('\b');
    EXPECT_EQ(field.editor().EditPos(), 1);  // back on the integer part
    EXPECT_DOUBLE_EQ(FieldValue(field.row(), field.item()), 73.0);

    // No Holding here: the zeroed record is the starting value. The minus typed after the digit
    // has to reach the stored number, not only the text on screen.
    EditedField negative("rr.r");
    negative.Type('5');
    negative.Type('-');
    EXPECT_DOUBLE_EQ(FieldValue(negative.row(), negative.item()), -5.0);
    // 0x19 is 25, Ctrl-Y. The editor answers with a request because clearing a row concerns more
    // than the one field it edits.
    EXPECT_EQ(negative.Type('\x19').request, EditRequest::ClearRow);  // Ctrl-Y is the view's
}

TEST(FieldEditor, TextTyping) {
    struct Case {
        const char* rowTemplate;
        const char* start;
        // Applies to every key of the case.
        bool insertMode;
        std::string keys;  // \x04 Right inside the field, \x13 Left, \x07 Del, \b Backspace
        std::string text;
        int editPos;
        EditRequest request;  // of the last key
    };
    // Named strings, because Case::start keeps only a pointer and the characters must live as long
    // as the table. The text member is a std::string and copies, so a temporary will do there.
    const std::string full20(20, 'k');
    const std::string spaceLast = std::string(19, 'k') + " ";
    // none
    const Case cases[] = {
        {"ss", "A", true, "B", "BA", 1, EditRequest::None},
        {"ss", "A", true, "BC", "BA", 1, EditRequest::NextField},  // full: refused, and on
        {"ss", "AB", true, "C", "AB", 0, EditRequest::None},       // full: refused, stays
        {"ss", "AB", false, "C", "CB", 1, EditRequest::None},      // overwrite
        {"ss", "AB", false, "CD", "CD", 1, EditRequest::NextField},
        {"ss", "AB", true, "\x14", "", 0, EditRequest::None},      // Ctrl-T
        {"ss", "AB", true, "\x04\b", "B", 0, EditRequest::None},
        {"ss", "AB", true, "\x07", "B", 0, EditRequest::None},
        {"ss", "", false, "\x04Z", " Z", 1, EditRequest::NextField},  // gap padded
        {"ss", "", true, "\x04Z", " Z", 1, EditRequest::NextField},
        {"ss", "AB", true, "\x13", "AB", 0, EditRequest::PrevField},
        {"ss", "AB", true, "\x04\x04", "AB", 1, EditRequest::NextField},
        {"ss", "AB", true, "\x01", "AB", 0, EditRequest::None},     // control characters do nothing
        {"SS", "", true, "a", "A", 1, EditRequest::None},           // upper-case template
        {"ss", "", true, "\xA7", "\xA7", 1, EditRequest::None},     // CP852 letters are typed
        {"ssssssssssssssssssss", full20.c_str(), true, "x", full20.c_str(), 0, EditRequest::None},
        {"ssssssssssssssssssss", spaceLast.c_str(), true, "x", ("x" + full20.substr(1)).c_str(), 1, EditRequest::None},
    };
    // For "BC" typed on "A" in two places, B is inserted in front and the cursor goes to 1; C
    // finds the field full with the cursor on the last place, so it is dropped and NextField is
    // requested. The same refusal at place 0 requests nothing. In the last case the trailing space
    // gives up its place, so x fits in front of the 19 letters.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rowTemplate) + " holding '" + c.start + "' keys " + c.keys);
        EditedField field(c.rowTemplate);
        field.Holding(c.start);
        // Overwritten by each key, so the request checked below is the last key's; what earlier
        // keys asked for is not looked at.
        TypeOutcome outcome;
        for (char k : c.keys) outcome = field.Type(k, c.insertMode);
        EXPECT_EQ(field.Text(), c.text);
        EXPECT_EQ(field.editor().EditPos(), c.editPos);
        EXPECT_EQ(outcome.request, c.request);
    }
}

// The record is a length byte and two characters, then the next field's length byte at 3 and its
// character at 4. A length of 200 has to be read as 2, the most the field can hold: C is then
// refused as in any full field, and Del turns "AB" into "B". A shift that believed the 200 would
// drag the neighbour's bytes along.
TEST(FieldEditor, DamagedLengthByteStaysInsideTheField) {
    EditedField field("ss|s");
    field.Holding("AB");
    field.row()[0] = 200;  // claims more than the field holds
    field.row()[3] = 1;    // the next field holds "Q"
    field.row()[4] = 'Q';
    EXPECT_FALSE(field.Type('C').modified);  // reads as full
    field.Type('\x07');
    EXPECT_EQ(field.Text(), "B");
    // The neighbour's length and character must both survive, since a one-byte overrun would
    // already damage the length.
    EXPECT_EQ(field.row()[3], 1);
    EXPECT_EQ(field.row()[4], 'Q');
}

TEST(FieldEditor, KeyTranslation) {
    using namespace platform;
    // The contexts differ by as little as possible so that each pair of cases shows the effect of
    // one flag. Left and Right move inside a text field once it has been typed into, or in
    // overwrite mode even when fresh; in a number they change fields either way.
    const EditorKeyContext freshText{.freshField = true, .insertMode = true, .textField = true};
    const EditorKeyContext typedText{.freshField = false, .insertMode = true, .textField = true};
    const EditorKeyContext overwriteText{.freshField = true, .insertMode = false, .textField = true};
    const EditorKeyContext typedNumber{.freshField = false, .insertMode = true, .textField = false};
    // Same as freshText but for lastItem, which turns Enter from the next field into a new line.
    const EditorKeyContext lastField{.freshField = true, .insertMode = true, .textField = true, .lastItem = true};
    struct Case {
        const char* name;
        KeyCode key;
        EditorKeyContext context;
        Kind kind;
        // Left at 0 for the kinds that carry neither, and not compared for them.
        int value;  // the character or the command
    };
    // Keys that the editor handles itself come out as control codes, whichever key was pressed:
    // Del and Ctrl-G both give 7, and Left in typed text gives 19 just as Ctrl-S does. A plain
    // letter is taken from the low byte of its key code, 0x61 of 0x1E61.
    const Case cases[] = {
        {"Enter", kbEnter, freshText, Kind::Command, cmNextField},
        {"Enter on the last item", kbEnter, lastField, Kind::Command, cmNewLine},
        {"Esc", kbEsc, freshText, Kind::Command, cmCommitField},
        {"Right, fresh", kbRight, freshText, Kind::Command, cmNextField},
        {"Left, fresh", kbLeft, freshText, Kind::Command, cmPrevField},
        {"Right, typed text", kbRight, typedText, Kind::Type, 4},
        {"Left, typed text", kbLeft, typedText, Kind::Type, 19},
        {"Right, overwrite", kbRight, overwriteText, Kind::Type, 4},
        {"Right, typed number", kbRight, typedNumber, Kind::Command, cmNextField},
        {"Left, typed number", kbLeft, typedNumber, Kind::Command, cmPrevField},
        {"Ctrl-S", CtrlLetter('S'), typedText, Kind::Type, 19},
        {"Ctrl-D", CtrlLetter('D'), freshText, Kind::Command, cmNextField},
        {"Ctrl-E", CtrlLetter('E'), freshText, Kind::Command, cmRowUp},
        {"Ctrl-X", CtrlLetter('X'), freshText, Kind::Command, cmRowDown},
        {"Ctrl-A", CtrlLetter('A'), freshText, Kind::Command, cmFirstField},
        {"Ctrl-F", CtrlLetter('F'), freshText, Kind::Command, cmLastField},
        {"Ctrl-G", CtrlLetter('G'), freshText, Kind::Type, 7},
        {"Ctrl-V", CtrlLetter('V'), freshText, Kind::ToggleInsert, 0},
        {"Ctrl-R", CtrlLetter('R'), freshText, Kind::Command, cmPageUp},
        {"Ctrl-C", CtrlLetter('C'), freshText, Kind::Command, cmPageDown},
        {"Del", kbDel, freshText, Kind::Type, 7},
        {"Ins", kbIns, freshText, Kind::ToggleInsert, 0},
        {"Tab", kbTab, typedText, Kind::Command, cmNextField},
        {"Shift-Tab", kbShiftTab, typedText, Kind::Command, cmPrevField},
        {"Ctrl-Right", kbCtrlRight, typedText, Kind::Command, cmNextField},
        {"Ctrl-Left", kbCtrlLeft, typedText, Kind::Command, cmPrevField},
        {"Home", kbHome, typedText, Kind::Command, cmFirstField},
        {"End", kbEnd, typedText, Kind::Command, cmLastField},
        {"Up", kbUp, typedText, Kind::Command, cmRowUp},
        {"Down", kbDown, typedText, Kind::Command, cmRowDown},
        {"PgUp", kbPgUp, typedText, Kind::Command, cmPageUp},
        {"PgDn", kbPgDn, typedText, Kind::Command, cmPageDown},
        {"Ctrl-Home", kbCtrlHome, typedText, Kind::Command, cmPageTop},
        {"Ctrl-End", kbCtrlEnd, typedText, Kind::Command, cmPageBottom},
        {"Ctrl-PgUp", kbCtrlPgUp, typedText, Kind::Command, cmFirstRow},
        {"Ctrl-PgDn", kbCtrlPgDn, typedText, Kind::Command, cmLastRow},
        {"a letter", 0x1E61, typedText, Kind::Type, 'a'},
        {"Backspace", kbBack, typedText, Kind::Type, 8},
        {"Ctrl-T", CtrlLetter('T'), typedText, Kind::Type, 20},
        {"Ctrl-Y", CtrlLetter('Y'), typedText, Kind::Type, 25},
        {"F1", kbF1, typedText, Kind::LeftForFramework, 0},
        {"Alt-X", kbAltX, typedText, Kind::LeftForFramework, 0},
        {"Alt-F3", kbAltF3, typedText, Kind::LeftForFramework, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EditorKey key = TranslateEditorKey(c.key, c.context);
        EXPECT_EQ(key.kind, c.kind);
        if (c.kind == Kind::Type) {
            // Through unsigned char, because a plain char may be signed and a CP852 code above 127
            // would then compare as negative.
            EXPECT_EQ(static_cast<unsigned char>(key.character), c.value);
        } else if (c.kind == Kind::Command) {
            EXPECT_EQ(key.command, c.value);
        }
    }
}

// A comment field edited in a view narrower than the field scrolls inside itself.
TEST(FieldEditor, WideFieldScrollsAroundTheCursor) {
    struct Case {
        int rightMoves;
        std::string shown;  // UTF-8
        int cursor;
    };
    // A marker takes the place of a character at each side where text is hidden. After 15 moves
    // the cursor is on P, character 15; the view starts at character 7, whose column holds the
    // left marker, so P lands in column 15 - 7 = 8. After 19 moves the end of the text is visible
    // and the right marker is gone.
    const Case cases[] = {
        {0, "ABCDEFGHI►", 0},
        {15, "◄IJKLMNOP►", 8},
        {19, "◄LMNOPQRST", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rightMoves);
        EditedField field("ssssssssssssssssssss");
        field.Holding("ABCDEFGHIJKLMNOPQRST");
        // At most 19 moves are made, which keeps the cursor on the twenty characters; one more
        // would ask for the next field.
        for (int k = 0; k < c.rightMoves; ++k) field.Type('\x04');
        const FieldOnScreen placed = field.editor().Place(field.row(), 0, 10);
        std::string shown;
        // The placed text is in CP852, where the arrow markers share codes with control
        // characters, so each byte is converted as a glyph before it is compared with the UTF-8
        // expectation.
        for (char ch : placed.text)
            platform::AppendUtf8(shown, platform::Cp852GlyphToUnicode(static_cast<std::uint8_t>(ch)));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(placed.cursor, c.cursor);
        EXPECT_EQ(placed.width, 10);
    }
}

}  // namespace
}  // namespace tables
