#pragma once
// The table window: a framed window over one table file, holding the column titles
// (CaptionView), the rows (TableView), the row indicator in its bottom frame line and the
// standard scroll bars. Closing, moving, resizing, zooming and tiling are the window's.
#include <cstdint>
#include <string>
#include <string_view>

#include "tables/tableview.h"
#include "textui/window.h"

namespace tables {

// The column titles above the rows and a rule below them with a junction under every
// separator; both scroll sideways with the rows.
class CaptionView : public textui::TView {
public:
    // The caption text is not copied: it must outlive the view.
    CaptionView(const textui::TRect& bounds, std::string_view caption);

    void Draw() override;
    textui::TPalette GetPalette() const override;
    void Link(const TableView* tableView) { tableView_ = tableView; }

private:
    const TableView* tableView_ = nullptr;
    std::string_view caption_;
};

// "row/rows" of the cursor in the bottom frame line, "Add/rows" on the append row.
class RowIndicator : public textui::TView {
public:
    explicit RowIndicator(const textui::TRect& bounds);

    void Draw() override;
    textui::TPalette GetPalette() const override;
    // Shown while the window is active and not being dragged.
    void SetState(std::uint16_t aState, bool enable) override;
    void Link(const TableView* tableView) { tableView_ = tableView; }

private:
    const TableView* tableView_ = nullptr;
};

// The indicator's line of `width` characters for the cursor on row `curRow` (0-based).
std::string RowIndicatorText(int width, std::uint32_t curRow, bool onAppendRow, std::uint32_t rowCount);

class TableWindow : public textui::TWindow {
public:
    static constexpr std::size_t kMaxTitle = 80;

    // The stream and the caption stay the caller's and must outlive the window.
    TableWindow(const textui::TRect& bounds, std::string_view aTitle, int aNumber,
                std::string_view rowTemplate, textui::TStream& stream, std::uint32_t headerLength,
                std::string_view caption, int indicatorWidth);

    TableView* GetTableView() const { return tableView_; }

private:
    CaptionView* InitCaptionView(std::string_view caption);
    RowIndicator* InitRowIndicator(int width);
    TableView* InitTableView(std::string_view rowTemplate, textui::TStream& stream, CaptionView* captionView,
                             RowIndicator* rowIndicator, std::uint32_t headerLength);

    TableView* tableView_ = nullptr;
};

}  // namespace tables
