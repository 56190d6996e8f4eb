#pragma once
// The table view: the scrolling grid of a table window. One line per row of the table
// file, and below the last one an empty append row; writing that row appends it to the
// file. The view works on the file directly: a row is written when the cursor leaves
// it, when the view loses the focus and when the view is destroyed. Ctrl-Ins inserts an
// empty row before the cursor's, Ctrl-Del deletes the cursor's row once confirmed, and
// Alt-Backspace takes back the window's last row change (an insert, a delete, a row
// written), up to UndoLog::kLevels of them.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tables/fieldeditor.h"
#include "tables/rowedit.h"
#include "tables/tablecommands.h"
#include "tables/tablefile.h"
#include "tables/template.h"
#include "textui/scroller.h"
#include "textui/stream.h"

namespace tables {

class CaptionView;
class RowIndicator;

// Rows, caption and indicator share one palette into the window's: normal text, the
// field being edited, two scroll-bar entries, separators and rule, the indicator.
inline constexpr textui::TPalette cpTableView = "\x06\x07\x04\x04\x01\x02";

// What drawing and paging cost, for the benchmarks.
struct TableViewCounters {
    std::uint64_t rowsRead = 0;        // records read from the stream
    std::uint64_t linesFormatted = 0;  // row lines turned into text
};

class TableView : public textui::TScroller {
public:
    // Rows are counted in 16 bits: at this many lines no further append row is offered.
    static constexpr std::uint32_t kMaxLines = kMaxEditableRows;

    // The stream stays the caller's and must outlive the view.
    TableView(std::string_view rowTemplate, textui::TStream& stream, std::uint32_t headerLength,
              const textui::TRect& bounds, CaptionView* captionView, RowIndicator* rowIndicator,
              textui::TScrollBar* aHScrollBar, textui::TScrollBar* aVScrollBar);
    ~TableView() override;

    void ChangeBounds(const textui::TRect& bounds) override;
    void Draw() override;
    textui::TPalette GetPalette() const override;
    void HandleEvent(textui::TEvent& event) override;
    void SetState(std::uint16_t aState, bool enable) override;
    bool Valid(std::uint16_t command) override;

    const std::vector<TemplateItem>& Items() const { return items_; }
    std::uint32_t RowCount() const { return rows_; }  // rows in the file
    // (rows + 1) records: the rows and the append row, in 32 bits.
    std::uint32_t ByteExtent() const { return (rows_ + 1) * std::uint32_t{recordSize_}; }
    std::uint16_t CurRow() const { return curRow_; }
    bool OnAppendRow() const { return HasAppendRow() && curRow_ == rows_; }
    const TemplateItem* CurField() const;
    bool InsertMode() const { return !GetState(textui::sfCursorIns); }
    const TableViewCounters& Counters() const { return counters_; }
    // Typed into the row at the cursor and not yet written to the file.
    bool RowUnsaved() const { return rowModified_; }
    // The shell closes the window of a kind before that kind's stream moves to another file.
    bool WorksOn(const textui::TStream& stream) const { return &stream_ == &stream; }

private:
    struct CacheSlot {
        std::vector<std::uint8_t> buffer;
        std::int64_t row = -1;  // -1: holds none
    };

    void SetTemplate(std::string_view rowTemplate);
    void SetStream();

    // Rows and the cache.
    bool HasAppendRow() const { return rows_ < kMaxLines; }
    std::uint32_t LineCount() const { return HasAppendRow() ? rows_ + 1 : rows_; }
    std::uint16_t LastRow() const { return static_cast<std::uint16_t>(LineCount() - 1); }
    void CountRows(std::int32_t streamSize);
    std::span<const std::uint8_t> GetRow(std::uint32_t row);
    std::span<const std::uint8_t> LineData(std::uint32_t row);
    void EmptyCache();
    void LoadRow();
    void FlushRow();
    std::int32_t RecordOffset(std::uint32_t row) const;
    void ReloadRow();
    bool SeekRow(std::uint32_t row);
    bool ReadRow(std::span<std::uint8_t> buffer);
    bool WriteRow();
    bool IOError();

    // Editing.
    void EnterField();
    void LeaveField();
    void ClearRow();
    void MarkModified();
    void HandleKey(textui::TEvent& event);
    void TypeCharacter(char c);

    // Whole rows.
    bool HandleRowKey(platform::KeyCode key);
    void InsertRow();
    void DeleteRow();
    void UndoRowChange();
    // Whether the file is as the window left it where the undo would change it.
    bool AsLeft(const UndoLog::Entry& entry);
    bool ChangeFile(const FileChange& change);
    // After rows came or went: the rows counted again, the cursor on `row` (or the last).
    void RowsChanged(std::uint32_t row);

    // Cursor movement.
    void ExecuteCommand(std::uint16_t command, textui::TPoint click = {});
    int FirstFieldIndex() const;
    void MoveToFirstField(int& scrollX);
    void ClickField(textui::TPoint click, int& scrollX);
    void LeftVisibilityRule(int& scrollX) const;
    void RightVisibilityRule(int& scrollX) const;
    // The field and row of the cursor scrolled into view: after a resize, and before a key
    // or command acts, so that it never acts on a row the user cannot see.
    void BringCursorIntoView();

    // Drawing.
    void FormatLine(std::uint32_t row, textui::TDrawBuffer& line);
    void DrawRowLine(std::uint32_t row);
    void DrawCurrentField();
    void InvalidateLine(std::uint32_t row);
    void InvalidateLines();

    textui::TStream& stream_;
    CaptionView* captionView_;
    RowIndicator* rowIndicator_;
    std::uint32_t headerLength_;

    std::vector<TemplateItem> items_;
    std::uint16_t recordSize_ = 0;
    std::uint16_t displayWidth_ = 0;
    bool memoryOk_ = true;

    std::uint32_t rows_ = 0;             // whole records in the file
    std::uint32_t appendRowBytes_ = 0;   // bytes of a partial record after them
    std::vector<CacheSlot> cache_;
    std::int64_t lastLoadedRow_ = -1;

    // The current row lives apart from the cache, so that drawing other rows can never
    // reuse its buffer while it holds changes.
    std::vector<std::uint8_t> rowBuffer_;
    std::vector<std::uint8_t> rowAsRead_;  // its bytes as the file held them
    std::int64_t loadedRow_ = -1;  // the row rowBuffer_ holds
    std::uint16_t curRow_ = 0;
    int curField_ = -1;  // index into items_
    FieldEditor editor_;
    bool rowRedraw_ = false;
    bool rowModified_ = false;
    bool fileModified_ = false;
    UndoLog undo_;

    // The lines as last drawn, so that scrolling formats only the lines that are new.
    std::vector<textui::TDrawBuffer> drawnLines_;
    std::vector<bool> drawnValid_;
    int drawnTop_ = 0;
    int drawnLeft_ = -1;
    int drawnWidth_ = -1;
    TableViewCounters counters_;
};

}  // namespace tables
