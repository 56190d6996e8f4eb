#pragma once
// Views and groups: the building blocks of the text-mode desktop. A view owns a rectangle
// of its owner, draws itself through the draw buffer (clipped to its owner chain and to the
// views in front of it), maps its colours through the palette chain and handles events.
// A group owns its subviews and routes events to them.
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "textui/drivers.h"
#include "textui/objects.h"

namespace textui {

// Standard commands.
inline constexpr std::uint16_t cmValid = 0, cmQuit = 1, cmError = 2, cmMenu = 3, cmClose = 4,
                               cmZoom = 5, cmResize = 6, cmNext = 7, cmPrev = 8, cmHelp = 9,
                               cmOK = 10, cmCancel = 11, cmYes = 12, cmNo = 13, cmDefault = 14,
                               cmCut = 20, cmCopy = 21, cmPaste = 22, cmUndo = 23, cmClear = 24,
                               cmTile = 25, cmCascade = 26, cmNew = 30, cmOpen = 31, cmSave = 32,
                               cmSaveAs = 33, cmSaveAll = 34;
// Standard messages.
inline constexpr std::uint16_t cmReceivedFocus = 50, cmReleasedFocus = 51,
                               cmCommandSetChanged = 52, cmScrollBarChanged = 53,
                               cmScrollBarClicked = 54, cmSelectWindowNum = 55,
                               cmListItemSelected = 56, cmRecordHistory = 60,
                               cmGrabDefault = 61, cmReleaseDefault = 62;

// State flags.
inline constexpr std::uint16_t sfVisible = 0x0001, sfCursorVis = 0x0002, sfCursorIns = 0x0004,
                               sfShadow = 0x0008, sfActive = 0x0010, sfSelected = 0x0020,
                               sfFocused = 0x0040, sfDragging = 0x0080, sfDisabled = 0x0100,
                               sfModal = 0x0200, sfDefault = 0x0400, sfExposed = 0x0800;
// Option flags.
inline constexpr std::uint16_t ofSelectable = 0x0001, ofTopSelect = 0x0002, ofFirstClick = 0x0004,
                               ofFramed = 0x0008, ofPreProcess = 0x0010, ofPostProcess = 0x0020,
                               ofBuffered = 0x0040, ofTileable = 0x0080, ofCenterX = 0x0100,
                               ofCenterY = 0x0200, ofCentered = 0x0300;
// Grow modes.
inline constexpr std::uint8_t gfGrowLoX = 0x01, gfGrowLoY = 0x02, gfGrowHiX = 0x04,
                              gfGrowHiY = 0x08, gfGrowAll = 0x0F, gfGrowRel = 0x10;
// Drag modes.
inline constexpr std::uint8_t dmDragMove = 0x01, dmDragGrow = 0x02, dmLimitLoX = 0x10,
                              dmLimitLoY = 0x20, dmLimitHiX = 0x40, dmLimitHiY = 0x80,
                              dmLimitAll = 0xF0;
// Help contexts.
inline constexpr std::uint16_t hcNoContext = 0, hcDragging = 1;

// The attribute of a colour that no palette resolves: white on red, blinking.
inline constexpr std::uint8_t errorAttr = 0xCF;

// A palette: entry k (1-based) is an index into the owner's palette, or an attribute at
// the application. An empty palette passes colours through unchanged.
using TPalette = std::string_view;

// Commands 0..255 can be disabled; higher ones are always enabled.
class TCommandSet {
public:
    bool Has(std::uint16_t command) const { return command > 255 || bits_[command]; }
    void EnableCmd(std::uint16_t command) { if (command <= 255) bits_.set(command); }
    void DisableCmd(std::uint16_t command) { if (command <= 255) bits_.reset(command); }
    void EnableCmd(const TCommandSet& set) { bits_ |= set.bits_; }
    void DisableCmd(const TCommandSet& set) { bits_ &= ~set.bits_; }
    void EnableAll() { bits_.set(); }
    friend bool operator==(const TCommandSet&, const TCommandSet&) = default;

private:
    std::bitset<256> bits_;
};

class TGroup;

class TView {
public:
    explicit TView(const TRect& bounds);
    virtual ~TView();
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;

    // Geometry, in the owner's coordinates.
    TRect GetBounds() const;
    TRect GetExtent() const;
    void SetBounds(const TRect& bounds);
    virtual void ChangeBounds(const TRect& bounds);
    // The bounds after the owner's size changed by `delta`, by the grow mode.
    virtual void CalcBounds(TRect& bounds, TPoint delta);
    virtual void SizeLimits(TPoint& min, TPoint& max);
    // Limits `bounds` to the size limits and moves the view there.
    void Locate(TRect& bounds);
    void MoveTo(int x, int y);
    void GrowTo(int x, int y);
    TPoint MakeGlobal(TPoint source) const;
    TPoint MakeLocal(TPoint source) const;
    bool MouseInView(TPoint mouse) const;
    bool ContainsMouse(const TEvent& event) const;
    // Moves or resizes the view by mouse (event is the press) or, for a key event, by the
    // keyboard: arrows move, Shift+arrows resize, Enter keeps, Esc restores.
    void DragView(TEvent& event, std::uint8_t mode, TRect limits, TPoint minSize, TPoint maxSize);

    // Drawing.
    virtual void Draw();
    void DrawView();
    bool Exposed() const;
    void WriteBuf(int x, int y, int w, int h, std::span<const std::uint16_t> cells);
    void WriteLine(int x, int y, int w, int h, const TDrawBuffer& buffer);
    void WriteStr(int x, int y, std::string_view str, std::uint8_t color);
    virtual TPalette GetPalette() const;
    // Two colour indices (low and high byte) resolved to two attributes.
    std::uint16_t GetColor(std::uint16_t color) const;
    std::uint8_t MapColor(std::uint8_t color) const;

    // Cursor.
    void SetCursor(int x, int y);
    void ShowCursor();
    void HideCursor();
    void NormalCursor();  // underline: insert mode
    void BlockCursor();   // block: overwrite mode
    void DrawCursor();
    // Places the screen cursor for this view, or hides it when it cannot be seen.
    void ResetCursor();

    // State.
    bool GetState(std::uint16_t aState) const { return (state & aState) == aState; }
    virtual void SetState(std::uint16_t aState, bool enable);
    void Show();
    void Hide();
    void Select();
    bool Focus();
    void MakeFirst();
    void PutInFrontOf(TView* target);
    // The view in front of this one in the owner, or nullptr.
    TView* PrevView() const;
    virtual bool Valid(std::uint16_t command);
    virtual std::uint16_t GetHelpCtx();

    // Data exchange with a record (dialogs): size in bytes, copy out, copy in.
    virtual std::size_t DataSize();
    virtual void GetData(void* record);
    virtual void SetData(const void* record);

    // Events.
    virtual void HandleEvent(TEvent& event);
    virtual void GetEvent(TEvent& event);
    virtual void PutEvent(const TEvent& event);
    void ClearEvent(TEvent& event);
    // Waits for an event of `mask`; false when a mouse-up ends the wait first.
    bool MouseEvent(TEvent& event, std::uint16_t mask);
    virtual std::uint16_t Execute();
    virtual void EndModal(std::uint16_t command);
    TView* TopView();

    // The command set of the program.
    static bool CommandEnabled(std::uint16_t command);
    static void EnableCommand(std::uint16_t command);
    static void DisableCommand(std::uint16_t command);
    static void EnableCommands(const TCommandSet& commands);
    static void DisableCommands(const TCommandSet& commands);
    static void GetCommands(TCommandSet& commands);
    static void SetCommands(const TCommandSet& commands);

    TGroup* owner = nullptr;
    TPoint origin, size, cursor;
    std::uint8_t growMode = 0;
    std::uint8_t dragMode = dmLimitLoY;
    std::uint16_t helpCtx = hcNoContext;
    std::uint16_t state = sfVisible;
    std::uint16_t options = 0;
    std::uint16_t eventMask = evMouseDown | evKeyDown | evCommand;

    static TPoint shadowSize;         // 2x1; 0x0 in monochrome
    static std::uint8_t shadowAttr;   // 0x08
    static bool commandSetChanged;    // a broadcast of cmCommandSetChanged is due
    static TView* theTopView;         // the view that runs the innermost modal loop

private:
    friend class TGroup;
    // 0 hidden, 1 seen, 2 seen under a shadow: the cell at `p` in the owner's coordinates.
    int CellState(TPoint p) const;
    void WriteCells(int x, int y, int w, const std::uint16_t* cells);
    void DragByKeyboard(TEvent& event, std::uint8_t mode, const TRect& limits, TPoint minSize,
                        TPoint maxSize);
    void DragByMouse(TEvent& event, std::uint8_t mode, const TRect& limits, TPoint minSize,
                     TPoint maxSize);
    void MoveGrow(TPoint p, TPoint s, const TRect& limits, TPoint minSize, TPoint maxSize,
                  std::uint8_t mode);
};

enum class SelectMode : std::uint8_t { normalSelect, enterSelect, leaveSelect };
enum class Phase : std::uint8_t { phFocused, phPreProcess, phPostProcess };

class TGroup : public TView {
public:
    explicit TGroup(const TRect& bounds);
    ~TGroup() override;

    // Inserts in front of all subviews and returns the view.
    template <class T>
    T* Insert(std::unique_ptr<T> view) {
        T* raw = view.get();
        InsertBefore(std::move(view), First());
        return raw;
    }
    // Inserts in front of `target` (nullptr: behind all).
    void InsertBefore(std::unique_ptr<TView> view, TView* target);
    // Takes a subview out and hands it back to the caller.
    std::unique_ptr<TView> Remove(TView* view);
    // Takes a subview out and destroys it once the current event is done with it, so a view
    // may close itself from inside its own HandleEvent.
    void Destroy(TView* view);

    TView* First() const { return subViews_.empty() ? nullptr : subViews_.front().get(); }
    TView* Last() const { return subViews_.empty() ? nullptr : subViews_.back().get(); }
    // Subviews front to back.
    std::vector<TView*> SubViews() const;
    // Calls `action` for each subview, front to back; views removed meanwhile are skipped.
    void ForEach(const std::function<void(TView*)>& action);
    TView* FirstThat(const std::function<bool(TView*)>& test) const;
    int IndexOf(const TView* view) const;

    void SetCurrent(TView* view, SelectMode mode);
    // Selects the frontmost visible selectable subview.
    void ResetCurrent();
    // `forwards` walks towards the back of the Z-order, that is against the order of
    // insertion; Tab therefore calls FocusNext(false) and Shift-Tab FocusNext(true).
    void SelectNext(bool forwards);
    bool FocusNext(bool forwards);
    TView* FindNext(bool forwards) const;

    // Runs `view` modally inside this group; a view without owner is inserted for the
    // time of the run and handed back (the caller keeps owning it).
    std::uint16_t ExecView(TView* view);
    std::uint16_t Execute() override;
    void EndModal(std::uint16_t command) override;

    void Draw() override;
    void Redraw();
    void ChangeBounds(const TRect& bounds) override;
    void HandleEvent(TEvent& event) override;
    void SetState(std::uint16_t aState, bool enable) override;
    bool Valid(std::uint16_t command) override;
    std::uint16_t GetHelpCtx() override;
    // Subviews in the order of insertion.
    std::size_t DataSize() override;
    void GetData(void* record) override;
    void SetData(const void* record) override;
    // Destroys the views that closed themselves.
    static void FlushDestroyed();

    TView* current = nullptr;
    Phase phase = Phase::phFocused;
    std::uint16_t endState = 0;

private:
    friend class TView;
    void HandleIn(TView* view, TEvent& event);
    std::vector<std::unique_ptr<TView>> subViews_;  // front to back
};

// Sends a message to `receiver`; returns the view that handled it (the info pointer of
// the cleared event), or nullptr.
void* Message(TView* receiver, std::uint16_t what, std::uint16_t command, void* infoPtr,
              long infoInt = 0);

}  // namespace textui
