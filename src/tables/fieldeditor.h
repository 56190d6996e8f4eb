#pragma once
// The field editor: what each key does to the field under a table view's cursor. Text
// fields are edited like a short input line, numeric fields like a pocket calculator
// whose digits enter at the right of the integer part. Changes go straight into the row
// buffer; the view writes the row to the file.
#include <cstdint>
#include <span>
#include <string>

#include "platform/keys.h"
#include "tables/fielddisplay.h"
#include "tables/template.h"

namespace tables {

// --- Keys ------------------------------------------------------------------------

struct EditorKeyContext {
    bool freshField = false;   // no key typed since the field was entered
    bool insertMode = true;
    bool textField = false;
    bool lastItem = false;     // no item of the template follows the field
};

struct EditorKey {
    enum class Kind : std::uint8_t {
        LeftForFramework,  // menu hot keys, function keys
        Type,              // `character` goes into the field
        Command,           // `command` moves the cursor (tablecommands.h)
        ToggleInsert,
    };
    Kind kind = Kind::LeftForFramework;
    char character = 0;
    std::uint16_t command = 0;
};

// Enter, Esc, the WordStar keys, the cursor keys and the characters, as the editor sees them.
EditorKey TranslateEditorKey(platform::KeyCode key, const EditorKeyContext& context);

// --- Editing ---------------------------------------------------------------------

struct EditState {
    bool editing = false;   // values show even when zero or blank
    bool negative = false;  // a minus typed in front of a value not yet negative
    bool leaving = false;   // drawn a last time before the cursor leaves
};

// What typing asked of the view besides the change to the row buffer.
enum class EditRequest : std::uint8_t { None, NextField, PrevField, ClearRow };

struct TypeOutcome {
    bool modified = false;      // the row buffer changed
    bool fieldCleared = false;  // the whole field was cleared: the row line is drawn again
    EditRequest request = EditRequest::None;
};

// Fills the field with its pad character; a text field's length becomes 0.
void ClearFieldData(std::span<std::uint8_t> row, const TemplateItem& field);

// Where the field being drawn goes on its row line, as much of it as fits.
struct FieldOnScreen {
    std::string text;  // exactly `width` characters
    int column = 0;    // in the view
    int width = 0;     // 0: nothing to draw
    int cursor = -1;   // view column of the cursor; -1 hides it
};

class FieldEditor {
public:
    void Enter(const TemplateItem& field);
    void Leave();
    void LeaveDone() { state_.leaving = false; }

    TypeOutcome Type(std::span<std::uint8_t> row, char c, bool insertMode);

    // The field's text as it is drawn now, placed on a line of `viewWidth` columns of
    // which the first is display column `scrollX`. While editing, a field wider than
    // its room scrolls inside itself so that the cursor shows.
    FieldOnScreen Place(std::span<const std::uint8_t> row, int scrollX, int viewWidth);

    const EditState& State() const { return state_; }
    FieldShow Show() const;
    std::uint16_t EditPos() const { return editPos_; }
    bool FreshField() const { return freshField_; }
    void SetFreshField(bool fresh) { freshField_ = fresh; }

private:
    TypeOutcome TypeText(std::span<std::uint8_t> row, char c, bool insertMode);
    TypeOutcome TypeNumber(std::span<std::uint8_t> row, char c);

    const TemplateItem* field_ = nullptr;
    EditState state_;
    std::uint16_t editPos_ = 0;
    std::uint16_t fieldScroll_ = 0;  // characters of the text hidden at its left
    bool freshField_ = false;
};

}  // namespace tables
