/*
 * Runs a tree of text-mode views: it places them, decides which screen cells each may write, hands
 * events down and tracks selection, focus and modal runs. A group owns its subviews in a list
 * ordered front to back, and that order settles which view covers another, which gets a mouse
 * event and which ResetCurrent picks. Drawing runs through DrawView and Draw to WriteCells, where
 * CellState masks covered cells, so a view can redraw at any time without spoiling those in front.
 * Events are fetched by climbing the owners and come back down through TGroup::HandleEvent. The
 * enabled commands and the top modal view are shared by the whole program, and ExecView saves and
 * restores both.
 */
#include "textui/views.h"

#include <algorithm>
#include <climits>

#include "platform/host.h"

namespace textui {
namespace {

// The window commands start disabled; a selected window enables those it supports.
TCommandSet InitialCommands() {
    TCommandSet set;
    set.EnableAll();
    for (std::uint16_t command : {cmZoom, cmClose, cmResize, cmNext, cmPrev}) set.DisableCmd(command);
    return set;
}

TCommandSet curCommandSet = InitialCommands();
// Views taken out by Destroy wait here until FlushDestroyed, so a view may be destroyed while one
// of its own methods is still running.
std::vector<std::unique_ptr<TView>> destroyedViews;

// The shadow is two strips moved by shadowSize. For a view over columns 10..19 and rows 5..9 with
// a shadow of 2 by 1, they are columns 20..21 in rows 6..10, and row 10 in columns 12..19.
bool InShadow(const TView* view, TPoint p) {
    const TRect r = view->GetBounds();
    const TPoint s = TView::shadowSize;
    const bool right = p.x >= r.b.x && p.x < r.b.x + s.x && p.y >= r.a.y + s.y && p.y < r.b.y + s.y;
    const bool below = p.y >= r.b.y && p.y < r.b.y + s.y && p.x >= r.a.x + s.x && p.x < r.b.x;
    return right || below;
}

// The low bound wins when low is above high, a case std::clamp does not allow.
int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

TPoint TView::shadowSize{2, 1};
std::uint8_t TView::shadowAttr = 0x08;
bool TView::commandSetChanged = false;
TView* TView::theTopView = nullptr;

// A cell of `view` at `p` (owner coordinates) is seen when every owner contains it and no
// view in front covers it; a front view's shadow darkens it.
int TView::CellState(TPoint p) const {
    // The result is 0 for a hidden cell, 1 for a plain one and 2 for one in a shadow. A shadow is
    // only remembered, since a view further up may still hide the cell.
    bool shadowed = false;
    for (const TView* v = this; v->owner; v = v->owner) {
        const TGroup* group = v->owner;
        if (p.x < 0 || p.y < 0 || p.x >= group->size.x || p.y >= group->size.y) return 0;
        for (const auto& front : group->subViews_) {
            const TView* sibling = front.get();
            // The list runs front to back, so the siblings after this one lie behind it and cannot
            // cover it.
            if (sibling == v) break;
            if (!(sibling->state & sfVisible)) continue;
            if (sibling->GetBounds().Contains(p)) return 0;
            if ((sibling->state & sfShadow) && InShadow(sibling, p)) shadowed = true;
        }
        // Moves the point into the coordinates of the next owner; at the root it has become a
        // screen position, which is checked below.
        p += group->origin;
    }
    if (p.x < 0 || p.y < 0 || p.x >= platform::TextScreen::kColumns || p.y >= platform::TextScreen::kRows)
        return 0;
    return shadowed ? 2 : 1;
}

TView::TView(const TRect& bounds) { SetBounds(bounds); }
TView::~TView() = default;

// Geometry.

TRect TView::GetBounds() const { return {origin, origin + size}; }
TRect TView::GetExtent() const { return {TPoint{0, 0}, size}; }

void TView::SetBounds(const TRect& bounds) {
    origin = bounds.a;
    size = bounds.b - bounds.a;
}

void TView::ChangeBounds(const TRect& bounds) {
    SetBounds(bounds);
    DrawView();
}

// `delta` is the change in the owner's size, and the owner must already have its new size, as
// TGroup::ChangeBounds arranges. Only the edges named in growMode move; the size limits then
// adjust the right and bottom edges, never the top left corner.
void TView::CalcBounds(TRect& bounds, TPoint delta) {
    bounds = GetBounds();
    auto grow = [this](int& value, int ownerSize, int d) {
        if (growMode & gfGrowRel) {
            const int before = ownerSize - d;
            // Scales the edge with the owner, rounded to nearest: from 80 to 100 columns, an edge
            // at 40 becomes (40 * 100 + 40) / 80 = 50. An owner that had no size gives no ratio,
            // so the edge stays.
            if (before != 0) value = (value * ownerSize + (before >> 1)) / before;
        } else {
            value += d;
        }
    };
    const TPoint ownerSize = owner ? owner->size : TPoint{0, 0};
    if (growMode & gfGrowLoX) grow(bounds.a.x, ownerSize.x, delta.x);
    if (growMode & gfGrowHiX) grow(bounds.b.x, ownerSize.x, delta.x);
    if (growMode & gfGrowLoY) grow(bounds.a.y, ownerSize.y, delta.y);
    if (growMode & gfGrowHiY) grow(bounds.b.y, ownerSize.y, delta.y);
    TPoint min, max;
    SizeLimits(min, max);
    bounds.b.x = bounds.a.x + Clamp(bounds.b.x - bounds.a.x, min.x, max.x);
    bounds.b.y = bounds.a.y + Clamp(bounds.b.y - bounds.a.y, min.y, max.y);
}

void TView::SizeLimits(TPoint& min, TPoint& max) {
    min = {0, 0};
    max = owner ? owner->size : TPoint{INT_MAX, INT_MAX};
}

// Writes the limited size back into `bounds`. Unchanged bounds return before ChangeBounds, so
// dragging against a limit causes no redraw.
void TView::Locate(TRect& bounds) {
    TPoint min, max;
    SizeLimits(min, max);
    bounds.b.x = bounds.a.x + Clamp(bounds.b.x - bounds.a.x, min.x, max.x);
    bounds.b.y = bounds.a.y + Clamp(bounds.b.y - bounds.a.y, min.y, max.y);
    if (bounds == GetBounds()) return;
    ChangeBounds(bounds);
    // What the view left uncovered is drawn again by the views behind it.
    if (owner && (state & sfVisible)) owner->Redraw();
}

void TView::MoveTo(int x, int y) {
    TRect r(x, y, x + size.x, y + size.y);
    Locate(r);
}

void TView::GrowTo(int x, int y) {
    TRect r(origin.x, origin.y, origin.x + x, origin.y + y);
    Locate(r);
}

// Each origin is relative to the owner, so adding them up to the root gives the screen position;
// MakeLocal subtracts the same ones.
TPoint TView::MakeGlobal(TPoint source) const {
    for (const TView* v = this; v; v = v->owner) source += v->origin;
    return source;
}

TPoint TView::MakeLocal(TPoint source) const {
    for (const TView* v = this; v; v = v->owner) source -= v->origin;
    return source;
}

bool TView::MouseInView(TPoint mouse) const { return GetExtent().Contains(MakeLocal(mouse)); }

bool TView::ContainsMouse(const TEvent& event) const {
    return (state & sfVisible) && MouseInView(event.mouse.where);
}

void TView::MoveGrow(TPoint p, TPoint s, const TRect& limits, TPoint minSize, TPoint maxSize,
                     std::uint8_t mode) {
    s.x = Clamp(s.x, minSize.x, maxSize.x);
    s.y = Clamp(s.y, minSize.y, maxSize.y);
    // Keeps at least one column and one row inside the limits: for columns 0..79 and a width of
    // 20, p.x may run from -19 to 79. The dmLimit flags below narrow this to 0..60 when both sides
    // are set; the high side is applied last and wins for a view wider than the limits.
    p.x = std::min(std::max(p.x, limits.a.x - s.x + 1), limits.b.x - 1);
    p.y = std::min(std::max(p.y, limits.a.y - s.y + 1), limits.b.y - 1);
    if (mode & dmLimitLoX) p.x = std::max(p.x, limits.a.x);
    if (mode & dmLimitLoY) p.y = std::max(p.y, limits.a.y);
    if (mode & dmLimitHiX) p.x = std::min(p.x, limits.b.x - s.x);
    if (mode & dmLimitHiY) p.y = std::min(p.y, limits.b.y - s.y);
    TRect r(p, p + s);
    Locate(r);
}

void TView::DragByMouse(TEvent& event, std::uint8_t mode, const TRect& limits, TPoint minSize,
                        TPoint maxSize) {
    const bool moving = mode & dmDragMove;
    // The distance from the mouse to the origin or size stays fixed, so the grabbed spot follows
    // the mouse: origin 10 with the mouse at 15 gives -5, and moving the mouse to 18 puts the
    // origin at 13.
    const TPoint offset = (moving ? origin : size) - event.mouse.where;
    do {
        const TPoint target = event.mouse.where + offset;
        if (moving) MoveGrow(target, size, limits, minSize, maxSize, mode);
        else MoveGrow(origin, target, limits, minSize, maxSize, mode);
    } while (MouseEvent(event, evMouseMove));
}

void TView::DragByKeyboard(TEvent& event, std::uint8_t mode, const TRect& limits, TPoint minSize,
                           TPoint maxSize) {
    using namespace platform;
    // Each key moves the view at once, so cancelling needs the bounds from before the first key.
    const TRect saved = GetBounds();
    bool cancelled = false;
    for (;;) {
        GetEvent(event);
        // A command (a quit, a status-line key) ends the move as Esc would and is kept.
        if (event.what == evCommand) {
            PutEvent(event);
            cancelled = true;
            break;
        }
        if (event.what != evKeyDown) continue;
        if (event.keyDown.keyCode == kbEnter) break;
        if (event.keyDown.keyCode == kbEsc) {
            cancelled = true;
            break;
        }
        TPoint p = origin, s = size;
        const bool shift = event.keyDown.shiftState & (kbLeftShift | kbRightShift);
        // Arrow keys move without Shift and resize with it, and do nothing when the mode lacks
        // that kind of drag.
        auto change = [&](int dx, int dy) {
            if ((mode & dmDragMove) && !shift) p += TPoint{dx, dy};
            else if ((mode & dmDragGrow) && shift) s += TPoint{dx, dy};
        };
        // Only the high byte of the key code is compared, so the character in the low byte makes
        // no difference.
        switch (event.keyDown.keyCode & 0xFF00) {
        case kbLeft: change(-1, 0); break;
        case kbRight: change(1, 0); break;
        case kbUp: change(0, -1); break;
        case kbDown: change(0, 1); break;
        case kbCtrlLeft: change(-8, 0); break;
        case kbCtrlRight: change(8, 0); break;
        case kbHome: p.x = limits.a.x; break;
        case kbEnd: p.x = limits.b.x - s.x; break;
        case kbPgUp: p.y = limits.a.y; break;
        case kbPgDn: p.y = limits.b.y - s.y; break;
        default: break;
        }
        MoveGrow(p, s, limits, minSize, maxSize, mode);
    }
    if (cancelled) {
        TRect r = saved;
        Locate(r);
    }
}

void TView::DragView(TEvent& event, std::uint8_t mode, TRect limits, TPoint minSize, TPoint maxSize) {
    // While the flag is set, GetHelpCtx answers hcDragging, and a group passes the flag on to its
    // subviews.
    SetState(sfDragging, true);
    if (event.what == evMouseDown) DragByMouse(event, mode, limits, minSize, maxSize);
    else DragByKeyboard(event, mode, limits, minSize, maxSize);
    SetState(sfDragging, false);
}

// Drawing.

void TView::Draw() {
    TDrawBuffer b;
    b.MoveChar(0, ' ', static_cast<std::uint8_t>(GetColor(1)), size.x);
    WriteLine(0, 0, size.x, size.y, b);
}

void TView::DrawView() {
    if (!Exposed()) return;
    Draw();
    DrawCursor();
}

// Walks up to the root: one hidden owner is enough to stop drawing, and the root itself must carry
// sfExposed.
bool TView::Exposed() const {
    if (size.x <= 0 || size.y <= 0) return false;
    for (const TView* v = this; v; v = v->owner) {
        if (!(v->state & sfVisible)) return false;
        if (!v->owner) return (v->state & sfExposed) != 0;
    }
    return false;
}

void TView::WriteCells(int x, int y, int w, const std::uint16_t* cells) {
    if (y < 0 || y >= size.y) return;
    platform::TextScreen& screen = platform::TheHost().Screen();
    const TPoint global = MakeGlobal({0, 0}) - origin;  // the owner's origin on the screen
    for (int i = 0; i < w; ++i) {
        const int column = x + i;
        // Clipped columns still use up their cells, so the rest stays aligned: with x = -2, column
        // 0 shows cells[2].
        if (column < 0 || column >= size.x) continue;
        const TPoint p = origin + TPoint{column, y};
        const int seen = CellState(p);
        if (seen == 0) continue;
        const TPoint at = global + p;
        platform::Cell& cell = screen.At(at.x, at.y);
        // The low byte of a cell is the character and the high byte its attribute; in a shadow the
        // character stays and only the attribute is replaced.
        cell.ch = static_cast<std::uint8_t>(cells[i] & 0xFF);
        cell.attr = seen == 2 ? shadowAttr : static_cast<std::uint8_t>(cells[i] >> 8);
    }
}

void TView::WriteBuf(int x, int y, int w, int h, std::span<const std::uint16_t> cells) {
    if (!Exposed() || w <= 0) return;
    // Stops before a row the cells do not fill: 25 cells with w = 10 give two rows even if h is 3.
    for (int row = 0; row < h && static_cast<std::size_t>((row + 1) * w) <= cells.size(); ++row)
        WriteCells(x, y + row, w, cells.data() + row * w);
}

void TView::WriteLine(int x, int y, int w, int h, const TDrawBuffer& buffer) {
    if (!Exposed()) return;
    // Limits the width to what the draw buffer holds, since WriteCells reads w cells without a
    // check of its own. The same buffer is repeated for each of the h rows.
    w = std::min(w, TDrawBuffer::maxViewWidth);
    for (int row = 0; row < h; ++row) WriteCells(x, y + row, w, buffer.Data());
}

void TView::WriteStr(int x, int y, std::string_view str, std::uint8_t color) {
    TDrawBuffer b;
    const int n = b.MoveStr(0, str, MapColor(color));
    WriteLine(x, y, n, 1, b);
}

TPalette TView::GetPalette() const { return {}; }

// Maps two colour indexes in one word. A zero high byte means there is no second colour and stays
// 0, while a zero low byte gives errorAttr.
std::uint16_t TView::GetColor(std::uint16_t color) const {
    const std::uint8_t low = MapColor(static_cast<std::uint8_t>(color & 0xFF));
    const std::uint8_t high = (color >> 8) ? MapColor(static_cast<std::uint8_t>(color >> 8)) : 0;
    return static_cast<std::uint16_t>(high << 8 | low);
}

// Follows the index through the palettes up to the root, counting entries from 1: colour 2 becomes
// the value of the view's second entry, which is then an index into the next palette above. A view
// with an empty palette passes it on unchanged; an index past the end or an entry of 0 gives
// errorAttr.
std::uint8_t TView::MapColor(std::uint8_t color) const {
    if (color == 0) return errorAttr;
    for (const TView* v = this; v; v = v->owner) {
        const TPalette palette = v->GetPalette();
        if (palette.empty()) continue;
        if (color > palette.size()) return errorAttr;
        color = static_cast<std::uint8_t>(palette[color - 1]);
        if (color == 0) return errorAttr;
    }
    return color;
}

// Cursor.

void TView::SetCursor(int x, int y) {
    cursor = {x, y};
    DrawCursor();
}

void TView::ShowCursor() { SetState(sfCursorVis, true); }
void TView::HideCursor() { SetState(sfCursorVis, false); }
void TView::NormalCursor() { SetState(sfCursorIns, false); }
void TView::BlockCursor() { SetState(sfCursorIns, true); }

void TView::DrawCursor() {
    // Only the focused view may touch the one screen cursor, as ResetCursor from another view
    // would hide it.
    if (state & sfFocused) ResetCursor();
}

void TView::ResetCursor() {
    platform::TextScreen& screen = platform::TheHost().Screen();
    const std::uint16_t needed = sfVisible | sfCursorVis | sfFocused;
    // The cursor is also hidden when it lies outside the view or when a view in front covers its
    // cell.
    if ((state & needed) == needed && GetExtent().Contains(cursor) && Exposed() &&
        CellState(origin + cursor) != 0) {
        const TPoint at = MakeGlobal(cursor);
        screen.cursorColumn = at.x;
        screen.cursorRow = at.y;
        screen.cursorShape = (state & sfCursorIns) ? platform::CursorShape::Block : platform::CursorShape::Underline;
        screen.cursorVisible = true;
        return;
    }
    screen.cursorVisible = false;
}

// State.

void TView::SetState(std::uint16_t aState, bool enable) {
    if (enable) state |= aState;
    else state &= static_cast<std::uint16_t>(~aState);
    if (!owner) return;
    // The flags are already changed here, as the drawing and ResetCurrent below read them. The
    // cases match one flag alone; a combination of flags changes the state without these
    // reactions.
    switch (aState) {
    case sfVisible:
        if (owner->state & sfExposed) SetState(sfExposed, enable);
        // Showing a view without a shadow needs just that view drawn. Hiding it uncovers others,
        // and a shadow falls outside its bounds, so the owner redraws then.
        if (enable && !(state & sfShadow)) DrawView();
        else owner->Redraw();
        if (options & ofSelectable) owner->ResetCurrent();
        break;
    case sfCursorVis:
    case sfCursorIns: DrawCursor(); break;
    case sfShadow: owner->Redraw(); break;
    case sfFocused:
        ResetCursor();
        Message(owner, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this);
        break;
    default: break;
    }
}

void TView::Show() {
    if (!(state & sfVisible)) SetState(sfVisible, true);
}

void TView::Hide() {
    if (state & sfVisible) SetState(sfVisible, false);
}

void TView::Select() {
    if (!(options & ofSelectable)) return;
    // A view with ofTopSelect is selected by coming to the front: PutInFrontOf ends in
    // ResetCurrent, which takes the frontmost visible selectable view. Others become current
    // without a change of order.
    if (options & ofTopSelect) MakeFirst();
    else if (owner) owner->SetCurrent(this, SelectMode::normalSelect);
}

bool TView::Focus() {
    if (state & (sfSelected | sfModal)) return true;
    if (!owner) return true;
    // The owners get the focus first, from the outermost inwards; if one refuses, this view is not
    // selected.
    if (!owner->Focus()) return false;
    Select();
    return true;
}

void TView::MakeFirst() {
    if (owner) PutInFrontOf(owner->First());
}

void TView::PutInFrontOf(TView* target) {
    if (!owner || target == this || (target && target->owner != owner)) return;
    auto& views = owner->subViews_;
    const int from = owner->IndexOf(this);
    std::unique_ptr<TView> self = std::move(views[static_cast<std::size_t>(from)]);
    views.erase(views.begin() + from);
    // Looked up after the erase, which shifts later indexes. Moving A before C in A, B, C leaves
    // B, C with C at 1 and gives B, A, C; the old index 2 would put A behind C. A null target
    // means the back.
    const int to = target ? owner->IndexOf(target) : static_cast<int>(views.size());
    views.insert(views.begin() + to, std::move(self));
    if (state & sfVisible) owner->Redraw();
    if (options & ofSelectable) owner->ResetCurrent();
}

TView* TView::PrevView() const {
    if (!owner) return nullptr;
    const int i = owner->IndexOf(this) - 1;
    return i >= 0 ? owner->subViews_[static_cast<std::size_t>(i)].get() : nullptr;
}

bool TView::Valid(std::uint16_t) { return true; }

std::uint16_t TView::GetHelpCtx() { return (state & sfDragging) ? hcDragging : helpCtx; }

std::size_t TView::DataSize() { return 0; }
void TView::GetData(void*) {}
void TView::SetData(const void*) {}

// Events.

void TView::HandleEvent(TEvent& event) {
    if (event.what != evMouseDown) return;
    if ((state & (sfSelected | sfDisabled)) || !(options & ofSelectable)) return;
    Select();
    // The click that selects a view is used up by it, unless ofFirstClick is set and the selection
    // succeeded; then the view may act on the same click.
    if (!(state & sfSelected) || !(options & ofFirstClick)) ClearEvent(event);
}

void TView::GetEvent(TEvent& event) {
    if (owner) owner->GetEvent(event);
    else event.what = evNothing;
}

void TView::PutEvent(const TEvent& event) {
    if (owner) owner->PutEvent(event);
}

void TView::ClearEvent(TEvent& event) {
    event.what = evNothing;
    // Leaves the handler's address in the event, which Message returns to its sender.
    event.message.infoPtr = this;
}

// Waits for an event in `mask` or a release and drops the others. It returns false on the release,
// so a tracking loop can use it as its condition.
bool TView::MouseEvent(TEvent& event, std::uint16_t mask) {
    do {
        GetEvent(event);
        // A command (a quit, a status-line key) ends the tracking as a release would.
        if (event.what == evCommand) {
            PutEvent(event);
            event.what = evMouseUp;
        }
    } while (!(event.what & (mask | evMouseUp)));
    return event.what != evMouseUp;
}

std::uint16_t TView::Execute() { return cmCancel; }

void TView::EndModal(std::uint16_t command) {
    // The test against `this` prevents endless recursion, as TGroup::EndModal falls back to this
    // method when the group is not modal.
    if (TView* top = TopView(); top && top != this) top->EndModal(command);
}

TView* TView::TopView() {
    // ExecView sets theTopView for the time of its run; outside one, the nearest modal view among
    // this one and its owners is taken.
    if (theTopView) return theTopView;
    TView* p = this;
    while (p && !(p->state & sfModal)) p = p->owner;
    return p;
}

// Commands.

bool TView::CommandEnabled(std::uint16_t command) { return curCommandSet.Has(command); }

static void ChangeCommands(const TCommandSet& next) {
    // Compared before the assignment, so that setting the same commands again does not raise the
    // flag.
    if (!(next == curCommandSet)) TView::commandSetChanged = true;
    curCommandSet = next;
}

void TView::EnableCommand(std::uint16_t command) {
    TCommandSet next = curCommandSet;
    next.EnableCmd(command);
    ChangeCommands(next);
}

void TView::DisableCommand(std::uint16_t command) {
    TCommandSet next = curCommandSet;
    next.DisableCmd(command);
    ChangeCommands(next);
}

void TView::EnableCommands(const TCommandSet& commands) {
    TCommandSet next = curCommandSet;
    next.EnableCmd(commands);
    ChangeCommands(next);
}

void TView::DisableCommands(const TCommandSet& commands) {
    TCommandSet next = curCommandSet;
    next.DisableCmd(commands);
    ChangeCommands(next);
}

void TView::GetCommands(TCommandSet& commands) { commands = curCommandSet; }
void TView::SetCommands(const TCommandSet& commands) { ChangeCommands(commands); }

// Groups.

TGroup::TGroup(const TRect& bounds) : TView(bounds) {
    options |= ofSelectable | ofBuffered;
    eventMask = 0xFFFF;
}

TGroup::~TGroup() {
    // Nothing is drawn while the subviews go.
    state &= static_cast<std::uint16_t>(~sfVisible);
    current = nullptr;
    while (!subViews_.empty()) {
        // Taken off the list before its destructor runs, so that nothing called from there finds a
        // half-destroyed view among the subviews.
        std::unique_ptr<TView> view = std::move(subViews_.front());
        subViews_.erase(subViews_.begin());
        view.reset();
    }
}

int TGroup::IndexOf(const TView* view) const {
    for (std::size_t i = 0; i < subViews_.size(); ++i)
        if (subViews_[i].get() == view) return static_cast<int>(i);
    return -1;
}

void TGroup::InsertBefore(std::unique_ptr<TView> view, TView* target) {
    if (!view || view->owner || (target && target->owner != this)) return;
    if (view->options & ofCenterX) view->origin.x = (size.x - view->size.x) / 2;
    if (view->options & ofCenterY) view->origin.y = (size.y - view->size.y) / 2;
    TView* raw = view.get();
    const std::uint16_t saveState = raw->state;
    // Inserted hidden and then shown through SetState, so that exposure, drawing and the choice of
    // the current view happen once the owner is set.
    raw->state &= static_cast<std::uint16_t>(~sfVisible);
    const int at = target ? IndexOf(target) : static_cast<int>(subViews_.size());
    subViews_.insert(subViews_.begin() + at, std::move(view));
    raw->owner = this;
    if (saveState & sfVisible) raw->SetState(sfVisible, true);
    if (state & sfActive) raw->SetState(sfActive, true);
}

std::unique_ptr<TView> TGroup::Remove(TView* view) {
    const int at = IndexOf(view);
    if (at < 0) return nullptr;
    const std::uint16_t saveState = view->state;
    // Hidden while it still has its owner, so that the area beneath is redrawn and a selectable
    // view gives up being current.
    view->Hide();
    if (current == view) SetCurrent(nullptr, SelectMode::leaveSelect);
    // Looked up again, because hiding sends messages whose handlers may have changed the list.
    const int index = IndexOf(view);
    std::unique_ptr<TView> taken = std::move(subViews_[static_cast<std::size_t>(index)]);
    subViews_.erase(subViews_.begin() + index);
    view->owner = nullptr;
    // Gets back the visible flag it came with, so that a later insertion shows it again.
    view->state = static_cast<std::uint16_t>((view->state & ~sfExposed) | (saveState & sfVisible));
    return taken;
}

void TGroup::Destroy(TView* view) {
    if (std::unique_ptr<TView> taken = Remove(view)) destroyedViews.push_back(std::move(taken));
}

void TGroup::FlushDestroyed() {
    while (!destroyedViews.empty()) {
        // Works on a batch moved out of the list, since a destructor may call Destroy and add more
        // views; the loop runs until none are left.
        std::vector<std::unique_ptr<TView>> batch = std::move(destroyedViews);
        destroyedViews.clear();
    }
}

std::vector<TView*> TGroup::SubViews() const {
    std::vector<TView*> views;
    views.reserve(subViews_.size());
    for (const auto& view : subViews_) views.push_back(view.get());
    return views;
}

void TGroup::ForEach(const std::function<void(TView*)>& action) {
    // Walks a copy of the list, so the action may add, remove or reorder views; one that has left
    // the group is skipped. That test reads the view, so an action must not delete views outright
    // but use Destroy.
    for (TView* view : SubViews())
        if (view->owner == this) action(view);
}

TView* TGroup::FirstThat(const std::function<bool(TView*)>& test) const {
    for (const auto& view : subViews_)
        if (test(view.get())) return view.get();
    return nullptr;
}

// The old view loses the focus before its selection, and the new one is selected before it gets
// the focus. enterSelect leaves the old view selected under a modal one, and leaveSelect therefore
// does not select it again on the way back.
void TGroup::SetCurrent(TView* view, SelectMode mode) {
    if (current == view) return;
    if (current && (state & sfFocused)) current->SetState(sfFocused, false);
    if (mode != SelectMode::enterSelect && current) current->SetState(sfSelected, false);
    if (mode != SelectMode::leaveSelect && view) view->SetState(sfSelected, true);
    if (view && (state & sfFocused)) view->SetState(sfFocused, true);
    current = view;
}

void TGroup::ResetCurrent() {
    SetCurrent(FirstThat([](TView* v) { return (v->state & sfVisible) && (v->options & ofSelectable); }),
               SelectMode::normalSelect);
}

TView* TGroup::FindNext(bool forwards) const {
    if (!current || subViews_.empty()) return nullptr;
    const int count = static_cast<int>(subViews_.size());
    int i = IndexOf(current);
    for (int step = 1; step < count; ++step) {
        // Adding count - 1 steps back without going negative: from 0 of 4, (0 + 3) % 4 = 3. The
        // loop ends before it returns to the current view, so null means there is no other
        // candidate.
        i = (i + (forwards ? 1 : count - 1)) % count;
        TView* p = subViews_[static_cast<std::size_t>(i)].get();
        if ((p->state & (sfVisible | sfDisabled)) == sfVisible && (p->options & ofSelectable)) return p;
    }
    return nullptr;
}

void TGroup::SelectNext(bool forwards) {
    if (TView* p = FindNext(forwards)) p->Select();
}

bool TGroup::FocusNext(bool forwards) {
    TView* p = FindNext(forwards);
    // Having nowhere to go counts as success; false means that the focus was refused.
    return p ? p->Focus() : true;
}

// Runs a view modally and returns the command that ended it. A view without owner is inserted in
// front for the run and then given back; one that has an owner runs where it is. Commands enabled
// or disabled during the run are undone at the end.
std::uint16_t TGroup::ExecView(TView* view) {
    if (!view) return cmCancel;
    const std::uint16_t saveOptions = view->options;
    TGroup* saveOwner = view->owner;
    TView* saveTopView = theTopView;
    TView* saveCurrent = current;
    TCommandSet saveCommands;
    GetCommands(saveCommands);
    theTopView = view;
    // Without this flag, showing the view on insertion does not call ResetCurrent, and the current
    // view set below stays as it is.
    view->options &= static_cast<std::uint16_t>(~ofSelectable);
    view->SetState(sfModal, true);
    SetCurrent(view, SelectMode::enterSelect);
    if (!saveOwner) InsertBefore(std::unique_ptr<TView>(view), First());
    const std::uint16_t result = view->Execute();
    // The caller owns a view that came without owner.
    if (!saveOwner) static_cast<void>(Remove(view).release());
    // The earlier current view may have gone during the run. IndexOf compares addresses only, so
    // it can be asked even about a view that no longer exists.
    SetCurrent(IndexOf(saveCurrent) >= 0 ? saveCurrent : nullptr, SelectMode::leaveSelect);
    view->SetState(sfModal, false);
    view->options = saveOptions;
    theTopView = saveTopView;
    SetCommands(saveCommands);
    return result;
}

std::uint16_t TGroup::Execute() {
    do {
        // Cleared on each round, so that after Valid refuses the command the loop goes on with
        // events. Since 0 means still running, a command of 0 cannot end it.
        endState = 0;
        do {
            TEvent event;
            GetEvent(event);
            HandleEvent(event);
        } while (endState == 0);
    } while (!Valid(endState));
    return endState;
}

void TGroup::EndModal(std::uint16_t command) {
    if (state & sfModal) endState = command;
    else TView::EndModal(command);
}

void TGroup::Draw() {
    const std::vector<TView*> views = SubViews();
    for (auto it = views.rbegin(); it != views.rend(); ++it) (*it)->DrawView();
}

void TGroup::Redraw() {
    if (Exposed()) Draw();
}

void TGroup::ChangeBounds(const TRect& bounds) {
    // Taken before SetBounds, while `size` is still the old one; CalcBounds then needs the new
    // size. A plain move gives a delta of 0 and leaves the subviews alone, as their origins are
    // relative to the group.
    const TPoint delta{bounds.b.x - bounds.a.x - size.x, bounds.b.y - bounds.a.y - size.y};
    SetBounds(bounds);
    if (delta.x != 0 || delta.y != 0) {
        ForEach([delta](TView* v) {
            TRect r;
            v->CalcBounds(r, delta);
            v->ChangeBounds(r);
        });
    }
    DrawView();
}

void TGroup::HandleIn(TView* view, TEvent& event) {
    if (!view || view->owner != this) return;
    // A disabled view gets no mouse or focused events but still receives broadcasts.
    if ((view->state & sfDisabled) && (event.what & (positionalEvents | focusedEvents))) return;
    if (phase == Phase::phPreProcess && !(view->options & ofPreProcess)) return;
    if (phase == Phase::phPostProcess && !(view->options & ofPostProcess)) return;
    if (event.what & view->eventMask) view->HandleEvent(event);
}

// Focused events go to the ofPreProcess views, the current view and the ofPostProcess views in
// turn; mouse events go to the frontmost visible view under the pointer, and others to each
// subview. Once a view clears the event, the mask test in HandleIn keeps it from the rest.
void TGroup::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    auto each = [this, &event](TView* v) { HandleIn(v, event); };
    if (event.what & focusedEvents) {
        phase = Phase::phPreProcess;
        ForEach(each);
        phase = Phase::phFocused;
        HandleIn(current, event);
        phase = Phase::phPostProcess;
        ForEach(each);
    } else {
        phase = Phase::phFocused;
        if (event.what & positionalEvents)
            HandleIn(FirstThat([&event](TView* v) { return v->ContainsMouse(event); }), event);
        else
            ForEach(each);
    }
    phase = Phase::phFocused;
}

void TGroup::SetState(std::uint16_t aState, bool enable) {
    TView::SetState(aState, enable);
    // Active and dragging states reach each subview, the focus only the current one, and exposure
    // only the visible ones; a hidden view takes up exposure when it is shown.
    if (aState & (sfActive | sfDragging)) ForEach([aState, enable](TView* v) { v->SetState(aState, enable); });
    if ((aState & sfFocused) && current) current->SetState(sfFocused, enable);
    if (aState & sfExposed)
        ForEach([enable](TView* v) {
            if (v->state & sfVisible) v->SetState(sfExposed, enable);
        });
}

bool TGroup::Valid(std::uint16_t command) {
    // Giving up the focus concerns only the current view; other commands are put to the subviews
    // in turn until one refuses.
    if (command == cmReleasedFocus) return !current || current->Valid(command);
    return FirstThat([command](TView* v) { return !v->Valid(command); }) == nullptr;
}

std::uint16_t TGroup::GetHelpCtx() {
    std::uint16_t h = current ? current->GetHelpCtx() : hcNoContext;
    if (h == hcNoContext) h = TView::GetHelpCtx();
    return h;
}

std::size_t TGroup::DataSize() {
    std::size_t total = 0;
    for (const auto& view : subViews_) total += view->DataSize();
    return total;
}

void TGroup::GetData(void* record) {
    auto* bytes = static_cast<char*>(record);
    // The record starts with the data of the rearmost view and runs to the front, each view taking
    // DataSize bytes. SetData must keep the same order, and the caller provides room for the
    // group's whole DataSize.
    for (auto it = subViews_.rbegin(); it != subViews_.rend(); ++it) {
        (*it)->GetData(bytes);
        bytes += (*it)->DataSize();
    }
}

void TGroup::SetData(const void* record) {
    const auto* bytes = static_cast<const char*>(record);
    for (auto it = subViews_.rbegin(); it != subViews_.rend(); ++it) {
        (*it)->SetData(bytes);
        bytes += (*it)->DataSize();
    }
}

void* Message(TView* receiver, std::uint16_t what, std::uint16_t command, void* infoPtr, long infoInt) {
    if (!receiver) return nullptr;
    TEvent event;
    event.what = what;
    event.message.command = command;
    event.message.infoPtr = infoPtr;
    event.message.infoInt = infoInt;
    receiver->HandleEvent(event);
    // Null means that nobody cleared the event; otherwise the result is the pointer ClearEvent
    // left, the view that handled it.
    return event.what == evNothing ? event.message.infoPtr : nullptr;
}

}  // namespace textui
