/*
 * Builds a table window and draws what surrounds its grid: a caption with a rule above the rows,
 * and a row counter on the bottom frame line. The window's constructor makes caption and counter
 * first, because the grid view takes pointers to both, and then the scroll bars and the grid
 * itself. Caption and counter keep no copy of the grid's scroll offset, fields or row numbers but
 * read them while drawing, so they show a change only once redrawn. Either one may be absent, and
 * its pointer is then null.
 */
#include "tables/tablewindow.h"

#include <algorithm>
#include <memory>

namespace tables {

using textui::TRect;

namespace {

// Colours of the palette the rows, caption and indicator share.
constexpr std::uint8_t kCaptionColor = 1, kRuleColor = 5, kIndicatorColor = 6;

constexpr char kRule = '\xC4';                 // ─
constexpr char kThinJunction = '\xC2';         // ┬ below │
// Below ║ the rule wants ╥; code page 852 has no such character, ╦ is its nearest.
constexpr char kDoubleJunction = '\xCB';
constexpr char kIndicatorFill = '\xCD';        // ═

}  // namespace

// --- Caption -------------------------------------------------------------------------

CaptionView::CaptionView(const TRect& bounds, std::string_view caption) : TView(bounds), caption_(caption) {
    // Only the right edge follows the window, so the caption gets wider but stays two lines high.
    growMode = textui::gfGrowHiX;
    eventMask = textui::evMessage;
}

textui::TPalette CaptionView::GetPalette() const { return cpTableView; }

// Without a table view the caption is drawn unscrolled and the rule has no junctions.
void CaptionView::Draw() {
    const int scrollX = tableView_ ? tableView_->delta.x : 0;
    const int width = size.x;
    textui::TDrawBuffer line;
    // The offset is clamped to the caption's length, as substr throws beyond it; a grid scrolled
    // past the caption's end gets a blank line.
    const std::string_view shown =
        caption_.substr(std::min(static_cast<std::size_t>(std::max(scrollX, 0)), caption_.size()));
    line.MoveChar(0, ' ', static_cast<std::uint8_t>(GetColor(kCaptionColor)), width);
    line.MoveStr(0, shown.substr(0, static_cast<std::size_t>(std::max(width, 0))),
                 static_cast<std::uint8_t>(GetColor(kCaptionColor)));
    WriteLine(0, 0, width, 1, line);
    if (size.y < 2) return;

    textui::TDrawBuffer rule;
    rule.MoveChar(0, kRule, static_cast<std::uint8_t>(GetColor(kRuleColor)), width);
    if (tableView_) {
        const auto& items = tableView_->Items();
        // The last item starting at or left of the scroll offset, which is the first one at least
        // partly in sight.
        std::size_t first = 0;
        while (first + 1 < items.size() && items[first + 1].Column <= scrollX) ++first;
        int out = 0;
        for (std::size_t i = first; i < items.size() && out < width; ++i) {
            const TemplateItem& item = items[i];
            if (item.IsSeparator()) {
                rule.PutChar(out, item.TypeLetter == kDoubleBar ? kDoubleJunction : kThinJunction);
                ++out;
            } else {
                // Only the first item can be cut on the left: with Column 10, width 8 and scrollX
                // 13, three cells are hidden and `out` advances by 5.
                out += item.Width() - (i == first ? std::max(scrollX - item.Column, 0) : 0);
            }
        }
    }
    WriteLine(0, 1, width, 1, rule);
}

// --- Row indicator -------------------------------------------------------------------

std::string RowIndicatorText(int width, std::uint32_t curRow, bool onAppendRow, std::uint32_t rowCount) {
    const auto size = static_cast<std::size_t>(std::max(width, 0));
    // Widened before adding 1, so the highest 32-bit index cannot wrap to 0.
    std::string text = onAppendRow ? "Add" : std::to_string(std::uint64_t{curRow} + 1);
    if (text.size() + 1 + std::to_string(rowCount).size() <= size) text += "/" + std::to_string(rowCount);
    if (text.size() > size) return std::string(size, '*');
    if (text.size() < size) text += ' ';
    if (text.size() < size) text.insert(text.begin(), ' ');
    std::string line(size, kIndicatorFill);
    // Centred, with an odd spare cell going to the left: width 12, row index 4 of 120 gives "
    // 5/120 " (7 cells), placed at (12 - 7 + 1) / 2 = 3.
    line.replace((size - text.size() + 1) / 2, text.size(), text);
    return line;
}

RowIndicator::RowIndicator(const TRect& bounds) : TView(bounds) {
    // Both edges move with the window's bottom, keeping the indicator on the frame line at a fixed
    // width.
    growMode = textui::gfGrowLoY | textui::gfGrowHiY;
    eventMask = textui::evMessage;
    // Shown when its window becomes active.
    state &= static_cast<std::uint16_t>(~textui::sfVisible);
}

textui::TPalette RowIndicator::GetPalette() const { return cpTableView; }

void RowIndicator::Draw() {
    const std::string text = tableView_ ? RowIndicatorText(size.x, tableView_->CurRow(), tableView_->OnAppendRow(),
                                                           tableView_->RowCount())
                                        : std::string(static_cast<std::size_t>(std::max(size.x, 0)), kIndicatorFill);
    textui::TDrawBuffer line;
    line.MoveStr(0, text, static_cast<std::uint8_t>(GetColor(kIndicatorColor)));
    WriteLine(0, 0, size.x, 1, line);
}

// The base call comes first, so the flags tested below are already the new ones. Other flags,
// visibility included, return early, which keeps Show and Hide from leading back here endlessly.
void RowIndicator::SetState(std::uint16_t aState, bool enable) {
    TView::SetState(aState, enable);
    if (aState != textui::sfActive && aState != textui::sfDragging) return;
    if (GetState(textui::sfActive) && !GetState(textui::sfDragging)) Show();
    else Hide();
}

// --- Window --------------------------------------------------------------------------

TableWindow::TableWindow(const TRect& bounds, std::string_view aTitle, int aNumber, std::string_view rowTemplate,
                         textui::TStream& stream, std::uint32_t headerLength, std::string_view caption,
                         int indicatorWidth)
    : TWindow(bounds, aTitle.substr(0, kMaxTitle), aNumber) {
    CaptionView* captionView = InitCaptionView(caption);
    RowIndicator* rowIndicator = InitRowIndicator(indicatorWidth);
    tableView_ = InitTableView(rowTemplate, stream, captionView, rowIndicator, headerLength);
    options |= textui::ofTileable;
}

CaptionView* TableWindow::InitCaptionView(std::string_view caption) {
    if (caption.empty()) return nullptr;
    TRect r = GetExtent();
    r.Grow(-1, 0);
    r.a.y += 1;
    r.b.y = r.a.y + 2;
    // The window takes ownership; the returned pointer is only for access.
    return Insert(std::make_unique<CaptionView>(r, caption));
}

RowIndicator* TableWindow::InitRowIndicator(int width) {
    if (width <= 0) return nullptr;
    const TRect extent = GetExtent();
    const int left = 2;
    // Clipped to leave two columns free at the right: width 12 in a window 12 wide ends at column
    // 10, leaving 8 cells.
    const TRect r(left, extent.b.y - 1, std::min(left + width, extent.b.x - 2), extent.b.y);
    return Insert(std::make_unique<RowIndicator>(r));
}

TableView* TableWindow::InitTableView(std::string_view rowTemplate, textui::TStream& stream,
                                      CaptionView* captionView, RowIndicator* rowIndicator,
                                      std::uint32_t headerLength) {
    TRect r = GetExtent();
    r.Grow(-1, -1);
    r.a.y += 2;
    textui::TScrollBar* hScrollBar = StandardScrollBar(textui::sbHorizontal | textui::sbHandleKeyboard);
    textui::TScrollBar* vScrollBar = StandardScrollBar(textui::sbVertical | textui::sbHandleKeyboard);
    return Insert(std::make_unique<TableView>(rowTemplate, stream, headerLength, r, captionView, rowIndicator,
                                              hScrollBar, vScrollBar));
}

}  // namespace tables
