/*
 * Runs pull-down menus and the status line, turning keys and mouse into command events.
 * TMenuView::HandleEvent starts Execute through the owner's ExecView; Execute loops over events,
 * opens submenus as nested modal boxes linked by parentMenu, and returns the chosen command, 0
 * meaning none. An event that closes a nested menu without a choice is put back for its parent to
 * read next. Drawing and GetItemRect must agree on where items lie, as hit testing relies on it.
 * Items' disabled marks set their colours, while CommandEnabled decides what can be chosen.
 */
#include "textui/menus.h"

#include <algorithm>

#include "platform/cp852.h"

namespace textui {
namespace {

constexpr TPalette cpMenuView = "\x02\x03\x04\x05\x06\x07";
constexpr TPalette cpStatusLine = "\x02\x03\x04\x05\x06\x07";

// Colour pairs (text | shortcut << 8) of the menu and status line palettes.
constexpr std::uint16_t kNormal = 0x0301, kSelect = 0x0604, kNormDisabled = 0x0202,
                        kSelDisabled = 0x0505;

// What one pass of the menu loop decided.
enum class MenuAction : std::uint8_t { doNothing, doSelect, doReturn };

// Keys are judged by the command set as it is when they arrive. The items' disabled marks
// follow it only when the program goes idle, so a key typed ahead of that, right after a
// dialog closed, would find its item still marked.
bool Unavailable(const TMenuItem& item) { return !item.subMenu && !TView::CommandEnabled(item.command); }

// Searches depth first and gives the first match. A submenu item is only a way down: its own
// keyCode is not compared. Code 0 stands for no key, so it matches nothing.
TMenuItem* FindHotKey(std::vector<TMenuItem>& items, KeyCode keyCode) {
    for (TMenuItem& item : items) {
        if (item.IsSeparator()) continue;
        if (item.subMenu) {
            if (TMenuItem* found = FindHotKey(item.subMenu->items, keyCode)) return found;
        } else if (!Unavailable(item) && keyCode != 0 && item.keyCode == keyCode) {
            return &item;
        }
    }
    return nullptr;
}

}  // namespace

TMenuItem NewItem(std::string_view name, std::string_view param, KeyCode keyCode, std::uint16_t command,
                  std::uint16_t helpCtx) {
    TMenuItem item;
    item.name = name;
    item.param = param;
    item.keyCode = keyCode;
    item.command = command;
    item.helpCtx = helpCtx;
    // A first mark for drawing; UpdateMenu renews it later.
    item.disabled = !TView::CommandEnabled(command);
    return item;
}

TMenuItem NewLine() { return {}; }

TMenuItem NewSubMenu(std::string_view name, std::uint16_t helpCtx, std::unique_ptr<TMenu> subMenu,
                     KeyCode keyCode) {
    TMenuItem item;
    item.name = name;
    item.helpCtx = helpCtx;
    item.keyCode = keyCode;
    item.subMenu = std::move(subMenu);
    return item;
}

// Menu views.

TMenuView::TMenuView(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu)
    : TView(bounds), parentMenu(aParentMenu), menu(aMenu) {
    // Without this bit cmCommandSetChanged would not reach HandleEvent, and the marks would go
    // stale.
    eventMask |= evBroadcast;
}

TPalette TMenuView::GetPalette() const { return cpMenuView; }

std::uint16_t TMenuView::ItemColors(const TMenuItem& item, bool selected) const {
    if (item.disabled) return GetColor(selected ? kSelDisabled : kNormDisabled);
    return GetColor(selected ? kSelect : kNormal);
}

// Finds the item whose highlighted letter is `ch`, in this menu alone and not in its submenus.
// Character 0 finds nothing, so the result of GetAltChar can be passed in unchecked.
TMenuItem* TMenuView::FindItem(char ch) {
    if (!menu || ch == 0) return nullptr;
    ch = platform::Cp852Upper(ch);
    // HotKey needs its namespace here, because the member function of the same name hides the free
    // one.
    for (TMenuItem& item : menu->items)
        if (!item.IsSeparator() && !Unavailable(item) && textui::HotKey(item.name) == ch) return &item;
    return nullptr;
}

TMenuItem* TMenuView::HotKey(KeyCode keyCode) { return menu ? FindHotKey(menu->items, keyCode) : nullptr; }

std::unique_ptr<TMenuView> TMenuView::NewSubView(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu) {
    return std::make_unique<TMenuBox>(bounds, aMenu, aParentMenu);
}

// In a box a divider has a row of its own, so its index can be returned and callers must test
// IsSeparator; in a bar its rectangle has no width.
int TMenuView::ItemAt(TPoint global) const {
    const TPoint mouse = MakeLocal(global);
    for (int i = 0; menu && i < static_cast<int>(menu->items.size()); ++i)
        if (GetItemRect(i).Contains(mouse)) return i;
    return -1;
}

// Moves with wrapping and skips dividers. A step back adds count - 1: with 5 items, from 0 it
// gives (0 + 4) % 5 = 4.
void TMenuView::NextItem(bool forwards) {
    const int count = static_cast<int>(menu->items.size());
    if (count == 0) return;
    // With nothing current, start one step before the wanted end: forwards from the last item
    // lands on 0, backwards from 0 lands on the last.
    if (current < 0) current = forwards ? count - 1 : 0;
    // Bounded by count, so a menu made up of dividers does not loop forever.
    for (int step = 0; step < count; ++step) {
        current = (current + (forwards ? 1 : count - 1)) % count;
        if (!menu->items[static_cast<std::size_t>(current)].IsSeparator()) return;
    }
}

void TMenuView::UpdateMenu(TMenu* aMenu) {
    for (TMenuItem& item : aMenu->items) {
        if (item.IsSeparator()) continue;
        if (item.subMenu) UpdateMenu(item.subMenu.get());
        else item.disabled = !CommandEnabled(item.command);
    }
}

// True when the mouse is over one of this menu's items (which becomes current).
bool TMenuView::TrackMouse(TEvent& event) {
    // Off the items this clears the highlight by setting current to -1.
    current = ItemAt(event.mouse.where);
    return current >= 0;
}

// The modal loop of one menu level. Each pass reads an event, settles an action, redraws if the
// current item changed, and then opens a submenu or takes a command. It ends with doReturn, and
// the steps after the loop decide whether the last event goes back to the queue.
std::uint16_t TMenuView::Execute() {
    using namespace platform;
    if (!menu) return 0;
    // The command set may have changed since the marks were last made.
    UpdateMenu(menu);
    TMenuView* top = this;
    while (top->parentMenu) top = top->parentMenu;
    // True over the parent's item that opened this menu; such a point counts as belonging to this
    // menu too.
    auto mouseInOwner = [this](const TEvent& e) {
        return parentMenu && parentMenu->current >= 0 &&
               parentMenu->GetItemRect(parentMenu->current).Contains(parentMenu->MakeLocal(e.mouse.where));
    };
    auto mouseInMenus = [this](const TEvent& e) {
        for (TMenuView* p = parentMenu; p; p = p->parentMenu)
            if (p->MouseInView(e.mouse.where)) return true;
        return false;
    };
    const bool isBar = size.y == 1;
    // autoSelect makes the current submenu open without a further key or click, as after Down or a
    // click in the bar. mouseActive records that the mouse has been on an item during this run.
    bool autoSelect = false, mouseActive = false;
    std::uint16_t result = 0;
    // Differs from a valid default item, so the first pass draws the highlight.
    int itemShown = -1;
    // An empty menu has no default item to highlight.
    const int defaultItem = menu->deflt < static_cast<int>(menu->items.size()) ? menu->deflt : -1;
    current = defaultItem;
    TEvent e;
    MenuAction action;
    do {
        action = MenuAction::doNothing;
        GetEvent(e);
        switch (e.what) {
        case evMouseDown:
            if (MouseInView(e.mouse.where) || mouseInOwner(e)) {
                // TrackMouse stands first in the || so that it runs even when mouseActive is
                // already true; it updates current as a side effect.
                mouseActive = TrackMouse(e) || mouseActive;
                if (isBar) autoSelect = true;
            } else {
                action = MenuAction::doReturn;
            }
            break;
        // Releasing on the parent's item keeps the box open, which is how a plain click opens a
        // menu. On an item it selects. Elsewhere it closes the menu if the mouse has been on an
        // item before, and otherwise leaves it open.
        case evMouseUp:
            mouseActive = TrackMouse(e) || mouseActive;
            if (mouseInOwner(e)) current = defaultItem;
            else if (current >= 0 && !menu->items[static_cast<std::size_t>(current)].IsSeparator())
                action = MenuAction::doSelect;
            else if (mouseActive) action = MenuAction::doReturn;
            else current = defaultItem;
            break;
        // Dragging from here onto an ancestor menu closes this one; the move event is put back
        // below, so the parent goes on tracking it.
        case evMouseMove:
            if (e.mouse.buttons) {
                mouseActive = TrackMouse(e) || mouseActive;
                if (!(MouseInView(e.mouse.where) || mouseInOwner(e)) && mouseInMenus(e))
                    action = MenuAction::doReturn;
            }
            break;
        case evKeyDown:
            switch (CtrlToArrow(e.keyDown.keyCode)) {
            case kbUp:
            case kbDown:
                if (!isBar) NextItem(CtrlToArrow(e.keyDown.keyCode) == kbDown);
                else if (CtrlToArrow(e.keyDown.keyCode) == kbDown) autoSelect = true;
                break;
            // A box returns and leaves the key to its parent. Once the bar reads it, it moves to
            // the next item and, with autoSelect still set, opens that menu at once.
            case kbLeft:
            case kbRight:
                if (!parentMenu) NextItem(CtrlToArrow(e.keyDown.keyCode) == kbRight);
                else action = MenuAction::doReturn;
                break;
            case kbHome:
            case kbEnd:
                if (!isBar) {
                    // NextItem does the last step: for Home, -1 going forwards ends on the first
                    // item; for End, 0 going backwards ends on the last one. Dividers there are
                    // skipped.
                    current = CtrlToArrow(e.keyDown.keyCode) == kbHome ? -1 : 0;
                    NextItem(CtrlToArrow(e.keyDown.keyCode) == kbHome);
                }
                break;
            case kbEnter:
                if (isBar) autoSelect = true;
                action = MenuAction::doSelect;
                break;
            case kbEsc:
                action = MenuAction::doReturn;
                // In a box directly below the bar the event is kept and put back, so one Esc
                // closes the bar as well. In a deeper box it is cleared and just that level
                // closes.
                if (!parentMenu || parentMenu->size.y != 1) ClearEvent(e);
                break;
            default: {
                // A plain character is looked up in this menu, an Alt letter in the top one. If
                // neither names an item, the key is tried as a hot key of the whole menu tree.
                TMenuView* target = this;
                char ch = GetAltChar(e.keyDown.keyCode);
                if (ch == 0) ch = e.keyDown.CharCode();
                else target = top;
                TMenuItem* p = target->FindItem(ch);
                if (!p) {
                    if (TMenuItem* hot = top->HotKey(e.keyDown.keyCode); hot && CommandEnabled(hot->command)) {
                        result = hot->command;
                        action = MenuAction::doReturn;
                    }
                } else if (target == this) {
                    if (isBar) autoSelect = true;
                    action = MenuAction::doSelect;
                    // The items lie in one vector, so the pointer difference is the index.
                    current = static_cast<int>(p - menu->items.data());
                } else if (parentMenu != target || parentMenu->current != static_cast<int>(p - target->menu->items.data())) {
                    // The Alt letter names another top-level item: return, with the key put back,
                    // until the top menu reads it. When it names the item whose box is this one,
                    // nothing happens.
                    action = MenuAction::doReturn;
                }
                break;
            }
            }
            break;
        case evCommand:
            // cmMenu closes nested boxes one after another, since it is put back at each level;
            // the top menu then stays active with no submenu open.
            if (e.message.command == cmMenu) {
                autoSelect = false;
                if (parentMenu) action = MenuAction::doReturn;
            } else {
                action = MenuAction::doReturn;
            }
            break;
        default: break;
        }
        if (itemShown != current) {
            itemShown = current;
            DrawView();
        }
        // autoSelect alone opens submenus; a plain command below needs doSelect, so moving over an
        // item does not run it.
        if ((action == MenuAction::doSelect || (action == MenuAction::doNothing && autoSelect)) && current >= 0) {
            TMenuItem& item = menu->items[static_cast<std::size_t>(current)];
            if (!item.IsSeparator()) {
                if (item.subMenu) {
                    // The new box reads this event first and can follow the same press or drag.
                    if (e.what & (evMouseDown | evMouseMove)) PutEvent(e);
                    TRect r = GetItemRect(current);
                    // Works out the box's corner in the owner's coordinates, just below the item.
                    // For a bar at (0, 0) with an item over columns 8 to 13, r.a becomes (8, 1),
                    // and the bar's shift left makes it (7, 1).
                    r.a.x += origin.x;
                    r.a.y = r.b.y + origin.y;
                    r.b = owner->size;
                    if (isBar) --r.a.x;
                    std::unique_ptr<TMenuView> box =
                        top->NewSubView(TMenuBox::BoxRect(r, *item.subMenu, owner->GetExtent()), item.subMenu.get(), this);
                    // The submenu's own Execute runs inside this call. The box is destroyed when
                    // the block ends, so no pointer to it may be kept.
                    result = owner->ExecView(box.get());
                } else if (action == MenuAction::doSelect) {
                    result = item.command;
                }
            }
        }
        // A command from a deeper level closes this level too, and the cleared event is not put
        // back. A disabled command counts as no choice.
        if (result != 0 && CommandEnabled(result)) {
            action = MenuAction::doReturn;
            ClearEvent(e);
        } else {
            result = 0;
        }
    } while (action != MenuAction::doReturn);
    // A nested menu hands its unused event to the parent. The top menu passes on commands alone,
    // so a key or click that closes it goes no further.
    if (e.what != evNothing && (parentMenu || e.what == evCommand)) PutEvent(e);
    if (current >= 0) {
        // The item becomes the default for the next opening. With current at -1 the menu is drawn
        // without a highlight and GetHelpCtx passes over it.
        menu->deflt = current;
        current = -1;
        DrawView();
    }
    return result;
}

// Looks from this menu outwards: the first level whose current item has a context of its own
// decides, and the view's helpCtx serves when none has.
std::uint16_t TMenuView::GetHelpCtx() {
    for (TMenuView* c = this; c; c = c->parentMenu) {
        if (c->current < 0) continue;
        const TMenuItem& item = c->menu->items[static_cast<std::size_t>(c->current)];
        if (!item.IsSeparator() && item.helpCtx != hcNoContext) return item.helpCtx;
    }
    return helpCtx;
}

void TMenuView::HandleEvent(TEvent& event) {
    if (!menu) return;
    // The event is put back before ExecView, so Execute reads it as its first one and the click,
    // letter or cmMenu acts there. The command chosen is then queued as a new event.
    auto doSelect = [this](TEvent& e) {
        PutEvent(e);
        const std::uint16_t command = owner->ExecView(this);
        if (command != 0 && CommandEnabled(command)) {
            TEvent chosen;
            chosen.what = evCommand;
            chosen.message.command = command;
            PutEvent(chosen);
        }
        ClearEvent(e);
    };
    switch (event.what) {
    case evMouseDown: doSelect(event); break;
    case evKeyDown:
        if (FindItem(GetAltChar(event.keyDown.keyCode))) {
            doSelect(event);
        } else if (TMenuItem* p = HotKey(event.keyDown.keyCode); p && CommandEnabled(p->command)) {
            // The key becomes a command event that is queued and cleared here, so it is handed out
            // afresh from the start.
            event.what = evCommand;
            event.message.command = p->command;
            event.message.infoPtr = nullptr;
            PutEvent(event);
            ClearEvent(event);
        }
        break;
    case evCommand:
        if (event.message.command == cmMenu) doSelect(event);
        break;
    case evBroadcast:
        if (event.message.command == cmCommandSetChanged) {
            UpdateMenu(menu);
            DrawView();
        }
        break;
    default: break;
    }
}

// Menu bar.

TMenuBar::TMenuBar(const TRect& bounds, std::unique_ptr<TMenu> aMenu)
    : TMenuView(bounds, aMenu.get(), nullptr), ownMenu_(std::move(aMenu)) {
    growMode = gfGrowHiX;
    // Pre-processing lets the bar see Alt letters and hot keys before the focused view does.
    options |= ofPreProcess;
}

void TMenuBar::Draw() {
    TDrawBuffer b;
    b.MoveChar(0, ' ', static_cast<std::uint8_t>(GetColor(kNormal)), size.x);
    int x = 1;
    for (int i = 0; menu && i < static_cast<int>(menu->items.size()); ++i) {
        const TMenuItem& item = menu->items[static_cast<std::size_t>(i)];
        if (item.IsSeparator()) continue;
        const int l = CStrLen(item.name);
        // An item that does not fit is left out, but x still moves on, in step with GetItemRect.
        if (x + l < size.x) {
            const std::uint16_t color = ItemColors(item, i == current);
            b.MoveChar(x, ' ', static_cast<std::uint8_t>(color), 1);
            b.MoveCStr(x + 1, item.name, color);
            b.MoveChar(x + l + 1, ' ', static_cast<std::uint8_t>(color), 1);
        }
        x += l + 2;
    }
    WriteLine(0, 0, size.x, 1, b);
}

// Adds up the same widths as Draw, from column 1 with a blank on both sides of a name. Names of 4
// and 6 characters take columns 1 to 6 and 7 to 14.
TRect TMenuBar::GetItemRect(int index) const {
    TRect r(1, 0, 1, 1);
    for (int i = 0; i <= index && i < static_cast<int>(menu->items.size()); ++i) {
        r.a.x = r.b.x;
        const TMenuItem& item = menu->items[static_cast<std::size_t>(i)];
        if (!item.IsSeparator()) r.b.x += CStrLen(item.name) + 2;
    }
    return r;
}

// Menu box.

TMenuBox::TMenuBox(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu)
    : TMenuView(bounds, aMenu, aParentMenu) {
    state |= sfShadow;
    options |= ofPreProcess;
}

// Widest item decides, with at least 10 columns. The 6 added to a name cover a blank, a frame
// character and an inner blank on each side. A name of 4 with a parameter of 6 needs 4 + 6 + 6 + 2
// = 18.
TRect TMenuBox::BoxRect(const TRect& place, const TMenu& aMenu, const TRect& limits) {
    int w = 10, h = 2;
    for (const TMenuItem& item : aMenu.items) {
        if (!item.IsSeparator()) {
            int l = CStrLen(item.name) + 6;
            if (item.subMenu) l += 3;
            else if (!item.param.empty()) l += CStrLen(item.param) + 2;
            w = std::max(w, l);
        }
        ++h;
    }
    TRect r(place.a, limits.b);
    // A box that would reach the limit is pushed back against it: 18 columns wanted at 70 with a
    // limit of 80 start at 62. Rows work the same way.
    if (r.a.x + w < r.b.x) r.b.x = r.a.x + w;
    else r.a.x = r.b.x - w;
    if (r.a.y + h < r.b.y) r.b.y = r.a.y + h;
    else r.a.y = r.b.y - h;
    return r;
}

void TMenuBox::Draw() {
    const auto normal = static_cast<std::uint8_t>(GetColor(kNormal));
    TDrawBuffer b;
    // A box line: blank, left char, fill, right char, blank.
    auto frameLine = [&](char left, char fill, char right, std::uint8_t fillColor) {
        b.MoveChar(0, ' ', normal, 1);
        b.MoveChar(1, left, normal, 1);
        b.MoveChar(2, fill, fillColor, size.x - 4);
        b.MoveChar(size.x - 2, right, normal, 1);
        b.MoveChar(size.x - 1, ' ', normal, 1);
    };
    int y = 0;
    frameLine('\xDA', '\xC4', '\xBF', normal);
    WriteLine(0, y++, size.x, 1, b);
    for (int i = 0; menu && i < static_cast<int>(menu->items.size()); ++i) {
        const TMenuItem& item = menu->items[static_cast<std::size_t>(i)];
        if (item.IsSeparator()) {
            frameLine('\xC3', '\xC4', '\xB4', normal);
        } else {
            const std::uint16_t color = ItemColors(item, i == current);
            // The fill takes the item's colour, so the highlight spans the whole row between the
            // frame lines.
            frameLine('\xB3', ' ', '\xB3', static_cast<std::uint8_t>(color));
            b.MoveCStr(3, item.name, color);
            // The submenu mark stands in the column where a parameter text would end, one blank
            // inside the frame.
            if (item.subMenu) b.PutChar(size.x - 4, '\x10');
            else if (!item.param.empty())
                b.MoveStr(size.x - 3 - static_cast<int>(item.param.size()), item.param, static_cast<std::uint8_t>(color));
        }
        WriteLine(0, y++, size.x, 1, b);
    }
    frameLine('\xC0', '\xC4', '\xD9', normal);
    WriteLine(0, y, size.x, 1, b);
}

// Row 0 is the top frame line, hence index + 1; this holds because Draw gives dividers a full row
// as well.
TRect TMenuBox::GetItemRect(int index) const {
    const int y = index + 1;
    return {2, y, size.x - 2, y + 1};
}

// Status line.

TStatusItem NewStatusKey(std::string_view text, KeyCode keyCode, std::uint16_t command) {
    return {std::string(text), keyCode, command};
}

TStatusDef NewStatusDef(std::uint16_t min, std::uint16_t max, std::vector<TStatusItem> items) {
    return {min, max, std::move(items)};
}

TStatusLine::TStatusLine(const TRect& bounds, std::vector<TStatusDef> aDefs)
    : TView(bounds), defs(std::move(aDefs)) {
    options |= ofPreProcess;
    eventMask |= evBroadcast;
    growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
    // Needed here so that items is set before the first drawing.
    FindItems();
}

TPalette TStatusLine::GetPalette() const { return cpStatusLine; }

// With an empty hint DrawSelect leaves the rest of the line blank.
std::string TStatusLine::Hint(std::uint16_t) { return {}; }

// The first range holding helpCtx wins, both ends included; with none, items is null and the line
// shows no keys. The pointer leads into defs, so defs must not change without another call.
void TStatusLine::FindItems() {
    items = nullptr;
    for (const TStatusDef& def : defs)
        if (helpCtx >= def.min && helpCtx <= def.max) {
            items = &def.items;
            return;
        }
}

void TStatusLine::Draw() { DrawSelect(nullptr); }

void TStatusLine::DrawSelect(const TStatusItem* selected) {
    TDrawBuffer b;
    const auto normal = static_cast<std::uint8_t>(GetColor(kNormal));
    b.MoveChar(0, ' ', normal, size.x);
    int i = 0;
    if (items)
        for (const TStatusItem& item : *items) {
            // An item without text takes no room on the line, but its key still works in
            // HandleEvent.
            if (item.text.empty()) continue;
            const int l = CStrLen(item.text);
            if (i + l < size.x) {
                // Compared by address, so two items with equal text are not highlighted together.
                const bool isSelected = &item == selected;
                const std::uint16_t color = CommandEnabled(item.command)
                                                ? GetColor(isSelected ? kSelect : kNormal)
                                                : GetColor(isSelected ? kSelDisabled : kNormDisabled);
                b.MoveChar(i, ' ', static_cast<std::uint8_t>(color), 1);
                b.MoveCStr(i + 1, item.text, color);
                b.MoveChar(i + l + 1, ' ', static_cast<std::uint8_t>(color), 1);
            }
            i += l + 2;
        }
    // The hint needs room beyond its two-column divider. With 80 columns and items ending at 30,
    // it starts at 32 and is cut to 48 characters.
    if (i < size.x - 2) {
        const std::string hint = Hint(helpCtx);
        if (!hint.empty()) {
            b.MoveStr(i, "\xB3 ", normal);
            i += 2;
            b.MoveStr(i, std::string_view(hint).substr(0, static_cast<std::size_t>(size.x - i)), normal);
        }
    }
    WriteLine(0, 0, size.x, 1, b);
}

// Repeats the widths of DrawSelect: texts of 7 and 5 characters answer to columns 0 to 8 and 9 to
// 15.
const TStatusItem* TStatusLine::ItemAt(TPoint local) const {
    if (local.y != 0 || !items) return nullptr;
    int i = 0;
    for (const TStatusItem& item : *items) {
        if (item.text.empty()) continue;
        const int k = i + CStrLen(item.text) + 2;
        if (local.x >= i && local.x < k) return &item;
        i = k;
    }
    return nullptr;
}

void TStatusLine::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    switch (event.what) {
    case evMouseDown: {
        const TStatusItem* chosen = nullptr;
        // Follows the mouse until the button is released, redrawing when the item under it
        // changes. Releasing off the items leaves chosen null, so no command is sent.
        do {
            const TStatusItem* under = ItemAt(MakeLocal(event.mouse.where));
            if (under != chosen) DrawSelect(chosen = under);
        } while (MouseEvent(event, evMouseMove));
        if (chosen && CommandEnabled(chosen->command)) {
            TEvent command;
            command.what = evCommand;
            command.message.command = chosen->command;
            PutEvent(command);
        }
        ClearEvent(event);
        DrawView();
        break;
    }
    case evKeyDown:
        if (!items) break;
        for (const TStatusItem& item : *items)
            if (event.keyDown.keyCode == item.keyCode && CommandEnabled(item.command)) {
                // The key is turned into a command in place and not cleared, so the same event
                // travels on as a command; the menu bar queues a new one instead.
                event.what = evCommand;
                event.message.command = item.command;
                event.message.infoPtr = nullptr;
                return;
            }
        break;
    case evBroadcast:
        if (event.message.command == cmCommandSetChanged) DrawView();
        break;
    default: break;
    }
}

// Takes over the help context of the top view and picks the matching items. While the context
// stays the same it draws nothing, so it can be called often.
void TStatusLine::Update() {
    TView* top = TopView();
    const std::uint16_t h = top ? top->GetHelpCtx() : hcNoContext;
    if (h != helpCtx || shownHelpCtx_ != h) {
        helpCtx = h;
        shownHelpCtx_ = h;
        FindItems();
        DrawView();
    }
}

}  // namespace textui
