#pragma once
// Menus and the status line. A menu is built from NewItem / NewLine / NewSubMenu in a
// NewMenu; the menu bar shows its top level and opens boxes below. An item's key code
// chooses it while the menus are closed; Alt with the ~hot~ letter of a top-level entry
// opens the first entry with that letter. The status line shows the items of the status
// definition that covers the current help context and turns their keys into commands.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "textui/views.h"

namespace textui {

struct TMenu;

struct TMenuItem {
    std::string name;  // with ~hot~ marker; empty for a separator line
    std::uint16_t command = 0;
    bool disabled = false;
    KeyCode keyCode = 0;
    std::uint16_t helpCtx = hcNoContext;
    std::string param;  // the key text shown at the right
    std::unique_ptr<TMenu> subMenu;

    bool IsSeparator() const { return name.empty(); }
};

struct TMenu {
    std::vector<TMenuItem> items;
    int deflt = 0;  // the item highlighted when the menu opens
};

TMenuItem NewItem(std::string_view name, std::string_view param, KeyCode keyCode,
                  std::uint16_t command, std::uint16_t helpCtx = hcNoContext);
TMenuItem NewLine();
TMenuItem NewSubMenu(std::string_view name, std::uint16_t helpCtx, std::unique_ptr<TMenu> subMenu,
                     KeyCode keyCode = 0);
template <class... Items>
std::unique_ptr<TMenu> NewMenu(Items&&... items) {
    auto menu = std::make_unique<TMenu>();
    (menu->items.push_back(std::forward<Items>(items)), ...);
    return menu;
}

class TMenuView : public TView {
public:
    TMenuView(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu);

    // Runs the menu until an item is chosen (its command) or the menu is left (0).
    std::uint16_t Execute() override;
    TMenuItem* FindItem(char ch);
    // The enabled item (at any depth) with this key code.
    TMenuItem* HotKey(KeyCode keyCode);
    virtual TRect GetItemRect(int index) const = 0;
    std::uint16_t GetHelpCtx() override;
    TPalette GetPalette() const override;
    void HandleEvent(TEvent& event) override;
    virtual std::unique_ptr<TMenuView> NewSubView(const TRect& bounds, TMenu* aMenu,
                                                  TMenuView* aParentMenu);

    TMenuView* parentMenu = nullptr;
    TMenu* menu = nullptr;
    int current = -1;  // highlighted item, -1 for none

protected:
    // Draws an item's name with its hot letter; `selected` chooses the highlight colours.
    std::uint16_t ItemColors(const TMenuItem& item, bool selected) const;

private:
    int ItemAt(TPoint global) const;
    void NextItem(bool forwards);
    void UpdateMenu(TMenu* aMenu);
    bool TrackMouse(TEvent& event);
};

class TMenuBar : public TMenuView {
public:
    TMenuBar(const TRect& bounds, std::unique_ptr<TMenu> aMenu);

    void Draw() override;
    TRect GetItemRect(int index) const override;

private:
    std::unique_ptr<TMenu> ownMenu_;
};

class TMenuBox : public TMenuView {
public:
    TMenuBox(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu);

    void Draw() override;
    TRect GetItemRect(int index) const override;
    // The bounds a box for `menu` needs at `place`, kept inside `limits`.
    static TRect BoxRect(const TRect& place, const TMenu& aMenu, const TRect& limits);
};

struct TStatusItem {
    std::string text;  // "~F9~ Help"; empty for a key without a label
    KeyCode keyCode = 0;
    std::uint16_t command = 0;
};

struct TStatusDef {
    std::uint16_t min = 0, max = 0xFFFF;  // help contexts it covers
    std::vector<TStatusItem> items;
};

TStatusItem NewStatusKey(std::string_view text, KeyCode keyCode, std::uint16_t command);
TStatusDef NewStatusDef(std::uint16_t min, std::uint16_t max, std::vector<TStatusItem> items);

class TStatusLine : public TView {
public:
    TStatusLine(const TRect& bounds, std::vector<TStatusDef> aDefs);

    void Draw() override;
    TPalette GetPalette() const override;
    void HandleEvent(TEvent& event) override;
    // A text for the help context, shown right of the items; none by default.
    virtual std::string Hint(std::uint16_t aHelpCtx);
    // Follows the help context of the program.
    void Update();

    std::vector<TStatusDef> defs;
    const std::vector<TStatusItem>* items = nullptr;

private:
    const TStatusItem* ItemAt(TPoint local) const;
    void DrawSelect(const TStatusItem* selected);
    void FindItems();
    std::uint16_t shownHelpCtx_ = 0xFFFF;
};

}  // namespace textui
