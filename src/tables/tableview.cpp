/*
 * Shows a table file as scrolling lines and edits the row under the cursor. That row lives in
 * rowBuffer_, the others in cache slots, and formatted lines are kept so that a scroll redraws
 * little. Keys and clicks become typed characters, cursor commands or whole-row changes. A move
 * follows a fixed order: leave the field, flush the row, change position, scroll, load the row,
 * enter the field. Whole-row changes go through ChangeFile to the undo log and end in RowsChanged,
 * which rebuilds the state from the file.
 */
#include "tables/tableview.h"

#include <algorithm>
#include <limits>
#include <new>

#include "platform/screen.h"
#include "tables/systemerror.h"
#include "tables/tablewindow.h"
#include "platform/cp852.h"
#include "textui/app.h"
#include "textui/msgbox.h"

namespace tables {

using textui::TEvent;
using textui::TPoint;

namespace {

// Indexes into the view's palette, turned into screen attributes by GetColor at each drawing.
constexpr std::uint8_t kRowColor = 1, kFieldColor = 2, kSeparatorColor = 5;

// Each line centred ("\x03"), the literal split so that no letter joins its hex escape.
constexpr std::string_view kChangedElsewhere =
    "\x03" "Tabelo je medtem spremenil\n" "\x03" "drug program :\n" "\x03" "vrnitev ni mogoča !"_cp;
constexpr std::string_view kFolderReadOnly =
    "\x03" "Mapa tabele je samo za branje :\n" "\x03" "vrstic ni mogoče vstavljati\n" "\x03" "ali brisati !"_cp;

// Returned, not held in a local: clang 14 crashes on a std::string local made from a _cp
// literal (printing its failed constant evaluation).
std::string DeleteQuestion(std::uint32_t rowNumber) {
    return std::string("\x03" "Izbrišem vrstico "_cp) + std::to_string(rowNumber) + "?";
}

}  // namespace

TableView::TableView(std::string_view rowTemplate, textui::TStream& stream, std::uint32_t headerLength,
                     const textui::TRect& bounds, CaptionView* captionView, RowIndicator* rowIndicator,
                     textui::TScrollBar* aHScrollBar, textui::TScrollBar* aVScrollBar)
    : TScroller(bounds, aHScrollBar, aVScrollBar),
      stream_(stream),
      captionView_(captionView),
      rowIndicator_(rowIndicator),
      headerLength_(headerLength) {
    // The template comes before the stream, because CountRows needs recordSize_ to turn a length
    // into rows.
    SetTemplate(rowTemplate);
    SetStream();
    if (recordSize_ > 0) SetLimit(displayWidth_, static_cast<int>(LineCount()));
    growMode = textui::gfGrowHiX | textui::gfGrowHiY;
    if (captionView_) captionView_->Link(this);
    if (rowIndicator_) {
        rowIndicator_->Link(this);
        // The indicator takes the left end of the bottom frame line, one column apart.
        if (hScrollBar) {
            textui::TRect r = hScrollBar->GetBounds();
            // The bar's left end moves past the indicator and one more column, but not beyond its
            // right end, so a narrow window gives a bar of width 0, not a negative one.
            r.a.x = std::min(r.a.x + rowIndicator_->size.x + 1, r.b.x);
            hScrollBar->ChangeBounds(r);
        }
    }
    curField_ = FirstFieldIndex();
    curRow_ = 0;
    // Without a field, or after a failed allocation, curField_ is -1: no row is loaded, and the
    // key and command handlers return at once.
    if (curField_ >= 0) {
        LoadRow();
        EnterField();
    }
}

TableView::~TableView() {
    // The window is going: no drawing, but the last changes reach the file.
    if (curField_ >= 0) {
        // The editor is told directly, since LeaveField would draw.
        editor_.Leave();
        FlushRow();
    }
}

void TableView::SetTemplate(std::string_view rowTemplate) {
    try {
        TemplateLayout layout = ParseTemplate(rowTemplate);
        items_ = std::move(layout.Items);
        recordSize_ = layout.RecordSize;
        displayWidth_ = layout.DisplayWidth;
        // At least a screen's worth of slots, so that drawing a page reads each row once.
        const int slots = std::max(platform::TextScreen::kRows, size.y);
        // A row lives in slot row % slots, so the consecutive rows of one page do not push each
        // other out while the view is no taller than the slot count.
        cache_.resize(static_cast<std::size_t>(slots));
        for (CacheSlot& slot : cache_) slot.buffer.assign(recordSize_, 0);
        rowBuffer_.assign(recordSize_, 0);
    } catch (const std::bad_alloc&) {
        // The half-built state is taken down: without items there is no current field, and without
        // slots GetRow returns an empty span. Valid reports the failure through memoryOk_.
        memoryOk_ = false;
        items_.clear();
        cache_.clear();
        recordSize_ = displayWidth_ = 0;
    }
}

void TableView::SetStream() {
    stream_.Reset();
    CountRows(stream_.GetSize());
}

// Splits the bytes after the header into whole rows and a remainder, which belongs to the append
// row. With a 48-byte header and 43-byte records, 200 bytes give 3 rows and 23 remaining bytes.
void TableView::CountRows(std::int32_t streamSize) {
    if (streamSize < 0) {  // the size could not be had: keep what is known
        stream_.Reset();
        return;
    }
    if (recordSize_ == 0) return;
    const std::int64_t recordBytes = std::max<std::int64_t>(std::int64_t{streamSize} - headerLength_, 0);
    rows_ = static_cast<std::uint32_t>(std::min<std::int64_t>(recordBytes / recordSize_, kMaxLines));
    appendRowBytes_ = static_cast<std::uint32_t>(recordBytes % recordSize_);
}

const TemplateItem* TableView::CurField() const {
    return curField_ >= 0 ? &items_[static_cast<std::size_t>(curField_)] : nullptr;
}

// --- Rows and the cache ------------------------------------------------------------

std::span<const std::uint8_t> TableView::GetRow(std::uint32_t row) {
    if (cache_.empty()) return {};
    CacheSlot& slot = cache_[row % cache_.size()];
    if (slot.row != row) {
        // The read below may fill just the first appendRowBytes_ bytes, or none, so the slot's
        // previous row has to be wiped first.
        std::fill(slot.buffer.begin(), slot.buffer.end(), std::uint8_t{0});
        // Set before the read, because IOError compares it with rows_ to recognise the expected
        // short read of the append row.
        lastLoadedRow_ = row;
        slot.row = row;
        InvalidateLine(row);
        // The append row holds at most the start of a record that was never completed.
        const bool appendRow = HasAppendRow() && row == rows_;
        const std::size_t count = appendRow ? appendRowBytes_ : slot.buffer.size();
        if (count > 0) {
            ++counters_.rowsRead;
            const std::span<std::uint8_t> buffer(slot.buffer.data(), count);
            // Tries until the row is read or IOError says to stop. Retry makes IOError return
            // false and the loop goes round again; Cancel makes it return true.
            while (!(SeekRow(row) && ReadRow(buffer)) && !IOError()) {}
        }
    }
    return slot.buffer;
}

// The loaded row comes from rowBuffer_, which may hold typed changes that neither the file nor the
// cache has yet. A line below the last row gets an empty span.
std::span<const std::uint8_t> TableView::LineData(std::uint32_t row) {
    if (row == loadedRow_) return rowBuffer_;
    return row < LineCount() ? GetRow(row) : std::span<const std::uint8_t>{};
}

void TableView::EmptyCache() {
    // The tag -1 makes the next GetRow read the file again; the buffers stay allocated. Lines
    // formatted from the old contents are dropped along with the tags.
    for (CacheSlot& slot : cache_) slot.row = -1;
    InvalidateLines();
}

// Moves rowBuffer_ from the row being left to curRow_. Typed changes must have been flushed
// before, because rowModified_ is dropped here and a later flush would not write them.
void TableView::LoadRow() {
    if (cache_.empty()) return;
    // The row being left keeps its last bytes in the cache for drawing.
    if (loadedRow_ >= 0) {
        CacheSlot& left = cache_[static_cast<std::size_t>(loadedRow_) % cache_.size()];
        left.buffer = rowBuffer_;
        left.row = loadedRow_;
    }
    // Entering a row reads it again, unless it is the row read last.
    if (lastLoadedRow_ != curRow_) cache_[curRow_ % cache_.size()].row = -1;
    rowModified_ = false;
    const auto data = GetRow(curRow_);
    rowBuffer_.assign(data.begin(), data.end());
    // FlushRow compares against this copy and takes the undo bytes from it.
    rowAsRead_ = rowBuffer_;
    loadedRow_ = curRow_;
}

// Writes the loaded row if it was modified and logs how to take the write back. When the user
// gives up on a failed write, the buffer returns to what the file holds and nothing is logged.
void TableView::FlushRow() {
    if (!rowModified_ || loadedRow_ < 0) return;
    // Cleared before the attempt, so a write the user cancelled is not tried again by the next
    // flush.
    rowModified_ = false;
    const auto row = static_cast<std::uint32_t>(loadedRow_);
    // This and partialBytes are taken before the write: WriteRow raises rows_ and zeroes
    // appendRowBytes_ for an appended row, and afterwards the old state could not be told.
    const bool appending = HasAppendRow() && row == rows_;
    const std::size_t partialBytes = appendRowBytes_;
    for (;;) {
        if (SeekRow(row) && WriteRow()) break;
        if (IOError()) {
            ReloadRow();
            return;
        }
    }
    // Taking the write back puts the old bytes there again; for a row that was appended,
    // the file's old end: nothing, or the start of a record never completed.
    if (appending || rowAsRead_ != rowBuffer_) {
        // An appended 43-byte record that covered 23 partial bytes gets an undo that removes 43
        // and inserts 23, which restores the file's old length. An overwritten row gets back as
        // many bytes as are removed, a write in place.
        const std::size_t kept = appending ? partialBytes : rowAsRead_.size();
        undo_.Push({RecordOffset(row), recordSize_, std::string(rowAsRead_.begin(), rowAsRead_.begin() + static_cast<std::ptrdiff_t>(kept))},
                   row, std::string_view(reinterpret_cast<const char*>(rowBuffer_.data()), rowBuffer_.size()));
    }
    // The buffer now equals the file, so a further edit of the same row is logged against these
    // bytes.
    rowAsRead_ = rowBuffer_;
}

// Rows are counted in 16 bits and records are small, so every offset fits 32 bits.
std::int32_t TableView::RecordOffset(std::uint32_t row) const {
    return static_cast<std::int32_t>(std::min<std::int64_t>(headerLength_ + std::int64_t{row} * recordSize_,
                                                            std::numeric_limits<std::int32_t>::max()));
}

void TableView::ReloadRow() {
    // A row the file did not take shows what the file holds, not what was typed.
    if (cache_.empty()) return;
    // The slot may still be tagged with this row, and GetRow would then return it without reading
    // the file.
    cache_[static_cast<std::size_t>(loadedRow_) % cache_.size()].row = -1;
    const auto data = GetRow(static_cast<std::uint32_t>(loadedRow_));
    rowBuffer_.assign(data.begin(), data.end());
    rowRedraw_ = true;
}

// Computes the offset in 64 bits and refuses what the stream's 32-bit position cannot hold. The
// error set here reaches the user through IOError like one from the device.
bool TableView::SeekRow(std::uint32_t row) {
    const std::int64_t offset = headerLength_ + std::int64_t{row} * recordSize_;
    if (offset > std::numeric_limits<std::int32_t>::max()) {
        stream_.Error(textui::stError, 0);
        return false;
    }
    stream_.Seek(static_cast<std::int32_t>(offset));
    return stream_.status == textui::stOk;
}

// Reads from where SeekRow left the stream, so a caller seeks first. Reset clears the old status,
// and the status afterwards is this read's own.
bool TableView::ReadRow(std::span<std::uint8_t> buffer) {
    stream_.Reset();
    stream_.Read(buffer.data(), buffer.size());
    return stream_.status == textui::stOk;
}

bool TableView::WriteRow() {
    stream_.Reset();
    stream_.Write(rowBuffer_.data(), rowBuffer_.size());
    if (stream_.status != textui::stOk) return false;
    // rows_ is still the old count here, so this asks whether the row just written was the append
    // row.
    if (HasAppendRow() && loadedRow_ == rows_) {
        // A new empty append row appears below the one just written.
        ++rows_;
        // The full record has covered any partial one, so the new append row starts with nothing.
        appendRowBytes_ = 0;
        SetLimit(displayWidth_, static_cast<int>(LineCount()));
        InvalidateLines();
    }
    return true;
}

// Tells a retry loop whether to stop: true gives up, false tries again. Both ways reset the
// stream, so the next access does not start with the old error.
bool TableView::IOError() {
    // Reading past the end for the append row is expected: it stays as it is.
    if (stream_.status == textui::stReadError && HasAppendRow() && lastLoadedRow_ == rows_) {
        stream_.Reset();
        return true;
    }
    const ErrorAnswer answer = SystemError(kDeviceAccessError);
    stream_.Reset();
    return answer == ErrorAnswer::Cancel;
}

// --- Editing -------------------------------------------------------------------------

void TableView::EnterField() {
    const TemplateItem* field = CurField();
    if (!field) return;
    editor_.Enter(*field);
    if (GetState(textui::sfVisible)) DrawCurrentField();
    if (rowIndicator_) rowIndicator_->DrawView();
}

// The drawing has to fall between the two editor calls, because `leaving` stands just for this
// last picture of the field.
void TableView::LeaveField() {
    if (!CurField()) return;
    editor_.Leave();
    DrawCurrentField();
    editor_.LeaveDone();
}

void TableView::MarkModified() {
    // rowModified_ makes the next FlushRow write the row; fileModified_ lasts until the view loses
    // the focus and tells the others.
    rowModified_ = fileModified_ = true;
    if (loadedRow_ >= 0) InvalidateLine(static_cast<std::uint32_t>(loadedRow_));
}

// Clears the fields in the buffer; the file keeps the old row until the next flush. The whole line
// is marked for redrawing because fields besides the current one changed.
void TableView::ClearRow() {
    if (rowBuffer_.empty()) return;
    for (const TemplateItem& item : items_) ClearFieldData(rowBuffer_, item);
    MarkModified();
    editor_.SetFreshField(true);
    rowRedraw_ = true;
}

// Whole-row keys are tried first, then the editor's translation of the key. Handled keys are
// cleared, so that no other view acts on them too.
void TableView::HandleKey(TEvent& event) {
    const TemplateItem* field = CurField();
    if (!field) return;
    if (HandleRowKey(event.keyDown.keyCode)) {
        ClearEvent(event);
        return;
    }
    // lastItem counts separators as items, so a field with a separator after it is not the last.
    const EditorKeyContext context{.freshField = editor_.FreshField(),
                                   .insertMode = InsertMode(),
                                   .textField = field->IsText(),
                                   .lastItem = curField_ + 1 == static_cast<int>(items_.size())};
    const EditorKey key = TranslateEditorKey(event.keyDown.keyCode, context);
    // Returns before the scroll and ClearEvent: a menu or function key must not move the view, and
    // has to stay uncleared for the framework to see it.
    if (key.kind == EditorKey::Kind::LeftForFramework) return;
    // A key acts on the row the user sees: one the bar scrolled away comes back first.
    BringCursorIntoView();
    switch (key.kind) {
    case EditorKey::Kind::LeftForFramework: break;
    case EditorKey::Kind::ToggleInsert:
        // Leaving insert mode shows the block cursor and entering it the normal one; no separate
        // flag is set here.
        if (InsertMode()) BlockCursor();
        else NormalCursor();
        break;
    case EditorKey::Kind::Command: ExecuteCommand(key.command); break;
    case EditorKey::Kind::Type: TypeCharacter(key.character); break;
    }
    ClearEvent(event);
}

// The editor changes rowBuffer_ itself and reports what is left for the view to do. Nothing goes
// to the file here, since cmNextField and cmPrevField stay in the row and do not flush.
void TableView::TypeCharacter(char c) {
    const TypeOutcome outcome = editor_.Type(rowBuffer_, c, InsertMode());
    if (outcome.modified) MarkModified();
    if (outcome.fieldCleared) rowRedraw_ = true;
    if (outcome.request == EditRequest::ClearRow) ClearRow();
    // Before moving on: a field entered because this one filled up is fresh.
    editor_.SetFreshField(false);
    switch (outcome.request) {
    case EditRequest::NextField: ExecuteCommand(cmNextField); break;
    case EditRequest::PrevField: ExecuteCommand(cmPrevField); break;
    default: DrawCurrentField();
    }
}

// --- Whole rows ----------------------------------------------------------------------

bool TableView::HandleRowKey(platform::KeyCode key) {
    void (TableView::*action)() = nullptr;
    switch (key) {
    case platform::kbCtrlIns: action = &TableView::InsertRow; break;
    case platform::kbCtrlDel: action = &TableView::DeleteRow; break;
    case platform::kbAltBack: action = &TableView::UndoRowChange; break;
    default: return false;
    }
    // The three actions share this opening. Each of their paths ends in EnterField, directly or
    // through RowsChanged, to match the LeaveField here.
    BringCursorIntoView();
    LeaveField();
    FlushRow();  // what was typed is a row change of its own, before this one
    (this->*action)();
    return true;
}

void TableView::InsertRow() {
    // Row numbers are 16-bit: a full table takes no more.
    if (rows_ >= kMaxLines) return EnterField();
    // The new record takes the current row's offset and pushes that row down: with a 48-byte
    // header and 43-byte records, inserting at row 2 writes at 134.
    const std::int32_t at = RecordOffset(curRow_);
    // Zero bytes make an empty row: a text's length byte is 0, and a number with exponent byte 0
    // is 0.0.
    const std::string emptyRow(recordSize_, '\0');
    // Logged once the file has the row; the undo removes one record at the same offset.
    if (ChangeFile({at, 0, emptyRow})) undo_.Push({at, recordSize_, {}}, curRow_, emptyRow);
    int x = delta.x;
    // Sets the field and computes the column; the view itself moves with the ScrollTo below.
    MoveToFirstField(x);
    if (x != delta.x) ScrollTo(x, delta.y);
    RowsChanged(curRow_);
}

void TableView::DeleteRow() {
    // The append row is no row of the file.
    if (OnAppendRow()) return EnterField();
    static constexpr textui::TMessageButton kButtons[] = {{"~D~a", textui::cmYes}, {"~N~e", textui::cmNo}};
    std::vector<std::uint8_t> bytes(recordSize_, 0);
    // The question counts rows from 1, curRow_ from 0.
    if (textui::MessageBox(DeleteQuestion(curRow_ + 1u), textui::mfConfirmation, kButtons, hcDeleteRow) !=
        textui::cmYes) {
        stream_.Reset();
        // A declined delete ends here too, because the field that HandleRowKey left has to be
        // entered again.
        return RowsChanged(curRow_);
    }
    // The row is kept for the undo: a delete whose row cannot be read is retried or given up.
    while (!(SeekRow(curRow_) && ReadRow(bytes)))
        if (IOError()) return RowsChanged(curRow_);
    const std::int32_t at = RecordOffset(curRow_);
    // The undo is a pure insertion: it removes 0 bytes and puts the kept record back at the offset
    // it came from.
    if (ChangeFile({at, recordSize_, {}})) undo_.Push({at, 0, std::string(bytes.begin(), bytes.end())}, curRow_, {});
    RowsChanged(curRow_);
}

// Takes back the latest logged change. The reversal is not logged in turn, so there is no redo.
void TableView::UndoRowChange() {
    const auto last = undo_.Pop();
    if (!last) return EnterField();
    // Another program's rows would be undone in place of the window's own.
    if (!AsLeft(*last)) {
        // Older entries go as well: their offsets and sums assume the file as this window left it.
        undo_ = UndoLog{};
        textui::MessageBox(kChangedElsewhere, textui::mfError | textui::mfOKButton);
        return RowsChanged(curRow_);
    }
    ChangeFile(last->undo);
    RowsChanged(last->row);
}

// Compares the bytes the undo would remove with the sum stored at the change, and asks the stream
// whether the file was changed elsewhere. A failed read counts as changed. An undo that removes
// nothing has no bytes to compare and rests on the stream's answer.
bool TableView::AsLeft(const UndoLog::Entry& entry) {
    stream_.Reset();
    std::string replaced(static_cast<std::size_t>(entry.undo.removed), '\0');
    stream_.Seek(entry.undo.position);
    stream_.Read(replaced.data(), replaced.size());
    const bool asLeft = stream_.status == textui::stOk && !stream_.ChangedElsewhere() && SumOf(replaced) == entry.replacedSum;
    stream_.Reset();
    return asLeft;
}

// Returns true once the change is in the file, which the callers need to know before they log its
// undo. After a failure the user chooses between another try and giving up.
bool TableView::ChangeFile(const FileChange& change) {
    for (;;) {
        if (ApplyChange(stream_, change)) {
            fileModified_ = true;
            return true;
        }
        // No retry can make a folder writable: the user is told why instead.
        if (stream_.errorInfo == platform::kDosWriteProtected) {
            stream_.Reset();
            textui::MessageBox(kFolderReadOnly, textui::mfError | textui::mfOKButton);
            return false;
        }
        if (IOError()) return false;
    }
}

// The common end of whole-row operations, declined and failed ones included: recount, forget
// buffered rows, place the cursor, load, draw and enter the field. rowBuffer_ must have been
// flushed, as its contents are given up here.
void TableView::RowsChanged(std::uint32_t row) {
    CountRows(stream_.GetSize());
    // Every row from the change on moved: none of the cache can be trusted.
    loadedRow_ = lastLoadedRow_ = -1;
    EmptyCache();
    // Deleting the last record or undoing an append can leave `row` past the end.
    curRow_ = static_cast<std::uint16_t>(std::min<std::uint32_t>(row, LastRow()));
    SetLimit(displayWidth_, static_cast<int>(LineCount()));
    // A scroll here may draw before LoadRow has run. As loadedRow_ is -1, rows then come from the
    // cache and DrawCurrentField returns at once.
    BringCursorIntoView();
    LoadRow();
    DrawView();
    EnterField();
}

// --- Cursor movement -----------------------------------------------------------------

int TableView::FirstFieldIndex() const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].IsField()) return static_cast<int>(i);
    return -1;
}

// Moves scrollX left just far enough to show the field's start. A field at column 10 with scrollX
// 15 gives 10, then 9 with the margin. A current field is required.
void TableView::LeftVisibilityRule(int& scrollX) const {
    const TemplateItem& field = *CurField();
    if (field.Column < scrollX) {
        scrollX = field.Column;
        // One column of margin, when the field leaves room for it.
        if (scrollX > 0 && field.Width() < size.x) --scrollX;
    }
}

// The counterpart for the right edge: a field at column 30, 4 wide, in a view of 20 columns with
// scrollX 0 ends at 33, beyond 19. scrollX becomes 14, then 15 for a margin column, if the table
// extends that far.
void TableView::RightVisibilityRule(int& scrollX) const {
    const TemplateItem& field = *CurField();
    const int end = field.Column + field.Width() - 1;
    if (end > scrollX + size.x - 1) {
        scrollX = field.Column + field.Width() - size.x;
        if (scrollX < displayWidth_ - size.x && field.Width() < size.x) ++scrollX;
    }
}

void TableView::MoveToFirstField(int& scrollX) {
    curField_ = FirstFieldIndex();
    const TemplateItem& field = *CurField();
    // The view goes back to column 0 unless the first field would then end beyond the right edge;
    // in that case it starts at the field.
    scrollX = field.Column + field.Width() - 1 > size.x - 1 ? field.Column : 0;
}

// `click` is in table coordinates, a display column and a row number, because HandleEvent has
// added delta to it.
void TableView::ClickField(TPoint click, int& scrollX) {
    // The first walk goes right to an item starting at or after the click, the second left to one
    // starting at or before it. With items at columns 0, 4 and 5, a click in column 2 goes from
    // item 0 to item 1 and back to item 0.
    int i = curField_;
    const int last = static_cast<int>(items_.size()) - 1;
    auto column = [this](int k) { return static_cast<int>(items_[static_cast<std::size_t>(k)].Column); };
    while (column(i) < click.x && i < last) ++i;
    while (column(i) > click.x && i > 0) --i;
    // A click on a separator changes neither field nor row.
    if (!items_[static_cast<std::size_t>(i)].IsField()) return;
    const int row = std::clamp(click.y, 0, static_cast<int>(LastRow()));
    if (row != curRow_) {
        // A click may stay in its row, so ExecuteCommand does not flush for it. The flush happens
        // here, before curRow_ moves on.
        FlushRow();
        if (rowRedraw_) {
            DrawRowLine(curRow_);
            rowRedraw_ = false;
        }
        curRow_ = static_cast<std::uint16_t>(row);
    }
    curField_ = i;
    if (column(i) < scrollX) LeftVisibilityRule(scrollX);
    else RightVisibilityRule(scrollX);
}

// Leaves the field, works out a new field, row and scroll position, then applies them in the
// shared tail. The cases work on the locals x, y and row, besides curField_; ClickField sets
// curRow_ itself.
void TableView::ExecuteCommand(std::uint16_t command, TPoint click) {
    if (!CurField()) return;
    // Relies on the numbering in tablecommands.h: a command that keeps the row must not be
    // numbered above cmClickField.
    const bool changesRow = command > cmClickField;
    LeaveField();
    if (changesRow) FlushRow();
    // A pending redraw belongs to the row being left, so it is done while curRow_ still names that
    // row.
    if (rowRedraw_) {
        DrawRowLine(curRow_);
        rowRedraw_ = false;
    }
    const std::uint16_t rowBefore = curRow_;
    const int height = size.y;
    // Read after the flush: writing the append row adds another below it, and cmNewLine can then
    // move there.
    const int lastRow = LastRow();
    int x = delta.x, y = delta.y;
    int row = curRow_;
    switch (command) {
    case cmPrevField:
        // Separators are passed over; when no field lies to the left, curField_ stays.
        for (int i = curField_ - 1; i >= 0; --i) {
            if (items_[static_cast<std::size_t>(i)].IsField()) {
                curField_ = i;
                break;
            }
        }
        LeftVisibilityRule(x);
        break;
    case cmNextField:
        for (int i = curField_ + 1; i < static_cast<int>(items_.size()); ++i) {
            if (items_[static_cast<std::size_t>(i)].IsField()) {
                curField_ = i;
                break;
            }
        }
        RightVisibilityRule(x);
        break;
    case cmFirstField: MoveToFirstField(x); break;
    case cmLastField: {
        int i = static_cast<int>(items_.size()) - 1;
        while (!items_[static_cast<std::size_t>(i)].IsField() && i > 0) --i;
        curField_ = i;
        // Starting from the far right lets LeftVisibilityRule pull the view back to the last
        // field; the clamp below then limits x to the widest useful scroll.
        x = displayWidth_;
        LeftVisibilityRule(x);
        break;
    }
    case cmClickField: ClickField(click, x); row = curRow_; break;
    case cmNewLine:
    case cmRowDown:
        if (row < lastRow) {
            ++row;
            // The row becomes the bottom line: with y 0 and 10 lines, moving to row 10 gives y 1.
            if (row > y + height - 1) y = std::max(row - height + 1, 0);
        }
        if (command == cmNewLine) MoveToFirstField(x);
        break;
    case cmRowUp:
        if (row > 0) {
            --row;
            if (row < y) y = row;
        }
        break;
    case cmPageUp:
        // A page moves by height - 1, so one line stays in sight: with 10 lines, row 25 at y 20
        // goes to row 16 at y 11. When y would pass the top, as from row 12 at y 5, both become 0.
        row = std::max(row - (height - 1), 0);
        y -= height - 1;
        if (y < 0) y = row = 0;
        break;
    case cmPageDown:
        row = std::clamp(row + height - 1, 0, lastRow);
        y += height - 1;
        break;
    case cmPageTop: row = y; break;
    case cmPageBottom: row = std::min(y + height - 1, lastRow); break;
    case cmFirstRow: row = y = 0; break;
    // y goes past the last full page here, and the clamp below brings it back so that the last row
    // stands on the bottom line.
    case cmLastRow: row = y = std::max(lastRow, 0); break;
    default: break;  // cmCommitField: the field starts again
    }
    curRow_ = static_cast<std::uint16_t>(row);
    // The inner max keeps the upper bound at 0 or more when the table is smaller than the view, as
    // std::clamp requires.
    x = std::clamp(x, 0, std::max(displayWidth_ - size.x, 0));
    y = std::clamp(y, 0, std::max(static_cast<int>(LineCount()) - height, 0));
    // Scrolling comes before LoadRow. If the row changed, a drawing set off here finds loadedRow_
    // different from curRow_ and leaves the current field out.
    if (x != delta.x || y != delta.y) ScrollTo(x, y);
    if (changesRow || curRow_ != rowBefore) LoadRow();
    EnterField();
}

// --- Drawing -------------------------------------------------------------------------

void TableView::InvalidateLine(std::uint32_t row) {
    // Lines are counted from drawnTop_, not delta.y, because the kept lines stay laid out for the
    // last drawing until Draw shifts them.
    const std::int64_t line = std::int64_t{row} - drawnTop_;
    if (line >= 0 && line < static_cast<std::int64_t>(drawnValid_.size())) drawnValid_[static_cast<std::size_t>(line)] = false;
}

void TableView::InvalidateLines() { std::fill(drawnValid_.begin(), drawnValid_.end(), false); }

// Builds one screen line from the items that are at least partly visible. A line below the last
// row shows blanks for its fields but keeps its separators.
void TableView::FormatLine(std::uint32_t row, textui::TDrawBuffer& line) {
    ++counters_.linesFormatted;
    const auto data = LineData(row);
    const auto rowColor = static_cast<std::uint8_t>(GetColor(kRowColor));
    const auto separatorColor = static_cast<std::uint8_t>(GetColor(kSeparatorColor));
    // The item that holds the first visible column.
    std::size_t first = 0;
    while (first + 1 < items_.size() && items_[first + 1].Column <= delta.x) ++first;
    int out = 0;
    for (std::size_t i = first; i < items_.size() && out < size.x; ++i) {
        const TemplateItem& item = items_[i];
        std::string text = data.empty() && !item.IsSeparator() ? std::string(item.Width(), ' ')
                                                                : DisplayText(item, data, FieldShow::Formatted);
        // Cuts off the columns hidden at the left: an item at column 5 with delta.x 8 loses its
        // first 3 characters.
        if (i == first) text.erase(0, static_cast<std::size_t>(std::clamp(delta.x - item.Column, 0, static_cast<int>(text.size()))));
        out += line.MoveStr(out, text, item.IsSeparator() ? separatorColor : rowColor);
    }
    if (out < size.x) line.MoveChar(out, ' ', rowColor, size.x - out);
}

void TableView::Draw() {
    HideCursor();
    if (delta.x != drawnLeft_ && captionView_) captionView_->DrawView();
    const int lines = std::max(size.y, 0);
    // Kept lines fit one horizontal position and one width, so a change of either discards them; a
    // new height needs vectors of another size.
    if (delta.x != drawnLeft_ || size.x != drawnWidth_ || static_cast<int>(drawnLines_.size()) != lines) {
        drawnLines_.assign(static_cast<std::size_t>(lines), {});
        drawnValid_.assign(static_cast<std::size_t>(lines), false);
    }
    // Lines still on screen after a scroll move instead of being formatted again.
    const int shift = delta.y - drawnTop_;
    if (shift != 0) {
        std::vector<textui::TDrawBuffer> moved(drawnLines_.size());
        std::vector<bool> valid(drawnValid_.size(), false);
        for (int i = 0; i < lines; ++i) {
            const int from = i + shift;
            if (from < 0 || from >= lines) continue;
            moved[static_cast<std::size_t>(i)] = drawnLines_[static_cast<std::size_t>(from)];
            valid[static_cast<std::size_t>(i)] = drawnValid_[static_cast<std::size_t>(from)];
        }
        drawnLines_ = std::move(moved);
        drawnValid_ = std::move(valid);
    }
    // Updated before the loop, because a row read while formatting calls InvalidateLine, which
    // counts from drawnTop_.
    drawnTop_ = delta.y;
    drawnLeft_ = delta.x;
    drawnWidth_ = size.x;
    for (int i = 0; i < lines; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (!drawnValid_[k]) {
            FormatLine(static_cast<std::uint32_t>(delta.y + i), drawnLines_[k]);
            // Has to follow FormatLine: a row not in the cache is read by GetRow, which marks this
            // same line invalid.
            drawnValid_[k] = true;
        }
        WriteLine(0, i, size.x, 1, drawnLines_[k]);
    }
    // The line shows the field in its formatted form, so the focused field is drawn over it in its
    // editing form.
    if (GetState(textui::sfFocused)) DrawCurrentField();
}

void TableView::DrawRowLine(std::uint32_t row) {
    const int line = static_cast<int>(row) - delta.y;
    if (line < 0 || line >= size.y) return;
    textui::TDrawBuffer buffer;
    FormatLine(row, buffer);
    WriteLine(0, line, size.x, 1, buffer);
    // The kept picture is replaced just when the kept lines match the present scroll position;
    // otherwise the buffer would be stored under another row's line.
    if (drawnTop_ == delta.y && drawnLeft_ == delta.x && line < static_cast<int>(drawnLines_.size())) {
        drawnLines_[static_cast<std::size_t>(line)] = buffer;
        drawnValid_[static_cast<std::size_t>(line)] = true;
    }
}

void TableView::DrawCurrentField() {
    // Between a cursor move and LoadRow the buffer belongs to another row, and its field would be
    // drawn on the wrong line.
    if (!CurField() || loadedRow_ != curRow_) return;
    if (rowRedraw_) {
        DrawRowLine(curRow_);
        rowRedraw_ = false;
    }
    const FieldOnScreen placed = editor_.Place(rowBuffer_, delta.x, size.x);
    const int line = curRow_ - delta.y;
    if (placed.width > 0) {
        textui::TDrawBuffer buffer;
        const std::uint8_t color = editor_.State().editing ? kFieldColor : kRowColor;
        buffer.MoveStr(0, placed.text, static_cast<std::uint8_t>(GetColor(color)));
        WriteLine(placed.column, line, placed.width, 1, buffer);
    }
    // The scroll bar can move the cursor's row or field out of sight while the row stays loaded;
    // the cursor is hidden then.
    if (placed.cursor >= 0 && line >= 0 && line < size.y && !GetState(textui::sfDragging)) {
        SetCursor(placed.cursor, line);
        ShowCursor();
    } else {
        HideCursor();
    }
}

// --- Framework operations ------------------------------------------------------------

textui::TPalette TableView::GetPalette() const { return cpTableView; }

void TableView::HandleEvent(TEvent& event) {
    // While the window is dragged the framework has the keys and the mouse; the scroll
    // bars' notices still move the view, so that bar and rows agree after the drag.
    if (owner && owner->GetState(textui::sfDragging) && event.what != textui::evBroadcast) return;
    TScroller::HandleEvent(event);
    switch (event.what) {
    case textui::evMouseDown:
        if (GetState(textui::sfFocused) && CurField()) {
            // MakeLocal gives a place in the view; adding delta makes it a display column and a
            // row number.
            ExecuteCommand(cmClickField, MakeLocal(event.mouse.where) + delta);
            ClearEvent(event);
        }
        break;
    case textui::evKeyDown: HandleKey(event); break;
    case textui::evCommand: {
        const std::uint16_t command = event.message.command;
        // A click needs its place; it comes only from the mouse.
        if (event.message.infoPtr == this && command >= cmFirstTableCommand && command <= cmLastTableCommand &&
            command != cmClickField) {
            BringCursorIntoView();
            ExecuteCommand(command);
            ClearEvent(event);
        }
        break;
    }
    case textui::evBroadcast:
        if (event.message.command == cmTableChanged && event.message.infoPtr != this) {
            // The info pointer may be a view of another class, for which the cast gives null and
            // the broadcast is ignored.
            const auto* other = dynamic_cast<const TableView*>(static_cast<textui::TView*>(event.message.infoPtr));
            if (other && other->WorksOn(stream_)) {
                // Its rows may have come or gone: this window's changes can no longer be
                // taken back where they were made.
                undo_ = UndoLog{};
                CountRows(stream_.GetSize());
                curRow_ = static_cast<std::uint16_t>(std::min<std::uint32_t>(curRow_, LastRow()));
                SetLimit(displayWidth_, static_cast<int>(LineCount()));
                EmptyCache();
                DrawView();
            }
        }
        break;
    default: break;
    }
}

// On gaining the focus, the row is loaded and the field entered before the base class sets the
// state. On losing it, the base class goes first, then the field is left and the row written.
void TableView::SetState(std::uint16_t aState, bool enable) {
    if (aState == textui::sfFocused && enable && CurField()) {
        // Rows that another view appended meanwhile come into sight; the count never shrinks.
        const std::uint32_t rowsBefore = rows_, appendRowBytesBefore = appendRowBytes_;
        CountRows(stream_.GetSize());
        if (rows_ < rowsBefore) {
            rows_ = rowsBefore;
            appendRowBytes_ = appendRowBytesBefore;
        }
        rowRedraw_ = true;
        if (rows_ != rowsBefore) {
            SetLimit(displayWidth_, static_cast<int>(LineCount()));
            EmptyCache();
            LoadRow();
            DrawView();
        } else {
            LoadRow();
        }
        EnterField();
        TScroller::SetState(aState, enable);
        return;
    }
    TScroller::SetState(aState, enable);
    if (aState == textui::sfFocused && !enable && CurField()) {
        LeaveField();
        // The flush comes before the broadcast, so that other views of the same file count and
        // read rows already written.
        FlushRow();
        if (fileModified_) {
            if (textui::TProgram::deskTop) textui::Message(textui::TProgram::deskTop, textui::evBroadcast, cmTableChanged, this);
            fileModified_ = false;
        }
    }
    if (aState == textui::sfDragging && CurField()) {
        // The cursor is hidden during a drag, and DrawCurrentField brings it back afterwards if
        // the view has the focus.
        if (enable) HideCursor();
        else if (GetState(textui::sfFocused)) DrawCurrentField();
    }
}

void TableView::ChangeBounds(const textui::TRect& bounds) {
    TScroller::ChangeBounds(bounds);
    // A smaller window may have cut off the cursor's row or field.
    BringCursorIntoView();
}

void TableView::BringCursorIntoView() {
    const TemplateItem* field = CurField();
    if (!field) return;
    const int c = field->Column, w = field->Width(), width = size.x;
    int x = delta.x, y = delta.y;
    // A field at least as wide as the view is put at the left edge, as both its ends cannot show.
    // Otherwise its right end is brought in: column 30, width 4, view width 20 and x 0 give 14,
    // then 15 with a margin.
    if (width - (c - x) < 0 || w >= width) {
        x = w >= width ? c : c + w - width;
        if (w < width && x > 0) ++x;
    } else if (c + w > x + width) {
        x = c + w - width;
    }
    // A row out of sight, above or below, comes back on the bottom line: row 40 in a view of 10
    // lines gives y 31.
    if (curRow_ < y || curRow_ >= y + size.y) y = std::max(curRow_ - size.y + 1, 0);
    if (x != delta.x || y != delta.y) ScrollTo(x, y);
}

// Refuses cmValid alone, and just when SetTemplate ran out of memory; other commands, closing
// among them, pass.
bool TableView::Valid(std::uint16_t command) { return command != textui::cmValid || memoryOk_; }

}  // namespace tables
