/*
 * Runs the textui main loop, turns host input into framework events and lays windows out on the
 * desktop. Run builds the views and executes the program as a modal group. GetEvent supplies that
 * loop from the pending slot, the host or, failing both, an idle wait, and HandleEvent passes the
 * result down to the views. Mouse state and the one pending event live at file level and are
 * shared by the intake, the idle wait and the quit handling. The static view pointers stay null
 * until InitViews runs, and after it where a factory returns nothing, so their users test them.
 */
#include "textui/app.h"

#include <algorithm>
#include <cstdlib>

#include "platform/host.h"
#include "textui/dialogs.h"

namespace textui {
namespace {
using namespace std::string_view_literals;

constexpr TPalette cpBackground = "\x01";

// The application palettes contain zero bytes, hence the sv suffix: it keeps the full length,
// whereas a view made from a plain character pointer would end at the first \x00.
constexpr TPalette cpAppColor =
    "\x71\x70\x78\x74\x20\x28\x24\x17\x1F\x1A\x31\x31\x1E\x71\x00\x37\x3F\x3A\x13\x13\x3E\x21\x00"
    "\x70\x7F\x7A\x13\x13\x70\x7F\x00\x70\x7F\x7A\x13\x13\x70\x70\x7F\x7E\x20\x2B\x2F\x78\x2E\x70"
    "\x30\x3F\x3E\x1F\x2F\x1A\x20\x72\x31\x31\x30\x2F\x3E\x31\x13\x00\x00"sv;
constexpr TPalette cpAppBlackWhite =
    "\x70\x70\x78\x7F\x07\x07\x0F\x07\x0F\x07\x70\x70\x07\x70\x00\x07\x0F\x07\x70\x70\x07\x70\x00"
    "\x70\x7F\x7F\x70\x07\x70\x07\x00\x70\x7F\x7F\x70\x07\x70\x70\x7F\x7F\x07\x0F\x0F\x78\x0F\x78"
    "\x07\x0F\x0F\x0F\x70\x0F\x07\x70\x70\x70\x07\x70\x0F\x07\x07\x00\x00"sv;
constexpr TPalette cpAppMonochrome =
    "\x70\x07\x07\x0F\x70\x70\x70\x07\x0F\x07\x70\x70\x07\x70\x00\x07\x0F\x07\x70\x70\x07\x70\x00"
    "\x70\x70\x70\x07\x07\x70\x07\x00\x70\x70\x70\x07\x07\x70\x70\x70\x0F\x07\x07\x0F\x70\x0F\x70"
    "\x07\x0F\x0F\x07\x70\x07\x07\x70\x07\x07\x07\x70\x0F\x07\x07\x00\x00"sv;

// One timer tick, the pace of mouse auto-repeat and of an idle wait.
constexpr std::uint32_t kTickMs = 55;

// The acting buttons now held. Nonzero means a click is in progress, which makes further presses
// ignored and lets auto-repeat run.
std::uint8_t mouseButtons = 0;
TPoint mouseWhere;
std::uint32_t lastDownMs = 0;
std::uint8_t lastDownButtons = 0;
TPoint lastDownWhere;
std::uint32_t autoDueMs = 0;
TEvent pendingEvent;

// Column x of a tile: the divider between cells `pos` and `pos+1` of `num` over lo..hi.
int DividerLoc(int lo, int hi, int num, int pos) { return (hi - lo) * pos / num + lo; }

// Integer square root: averages a guess with i divided by that guess until the two differ by at
// most 1, then takes the smaller. For 12 the pairs are 2 and 6, then 4 and 3, giving 3. For 0 it
// gives 0, which MostEqualDivisors would divide by, so Tile returns early when it has no windows.
int ISqr(int i) {
    int res1 = 2, res2 = i / res1;
    while (std::abs(res1 - res2) > 1) {
        res1 = (res1 + res2) / 2;
        res2 = i / res1;
    }
    return std::min(res1, res2);
}

// Columns and rows for `n` tiles, rows never fewer than columns.
void MostEqualDivisors(int n, int& columns, int& rows) {
    int i = ISqr(n);
    if (n % i != 0 && n % (i + 1) == 0) ++i;
    // The larger factor becomes the row count. Six windows start at i = 2 and end with 2 columns
    // of 3 rows; five stay at 2 by 2, and Tile finds room for the fifth.
    if (i < n / i) i = n / i;
    columns = n / i;
    rows = i;
}

// Ctrl/Shift with Ins or Del have codes of their own, which the BIOS does not give.
KeyCode WithShiftState(KeyCode keyCode, std::uint8_t shiftState) {
    using namespace platform;
    const bool ctrl = shiftState & kbCtrlShift;
    const bool shift = shiftState & (kbLeftShift | kbRightShift);
    // Ctrl is tested before Shift, so with both held Ins becomes kbCtrlIns and Del becomes
    // kbCtrlDel.
    if (keyCode == kbIns && ctrl) return kbCtrlIns;
    if (keyCode == kbIns && shift) return kbShiftIns;
    if (keyCode == kbDel && ctrl) return kbCtrlDel;
    if (keyCode == kbDel && shift) return kbShiftDel;
    return keyCode;
}

bool Tileable(const TView* v) { return (v->options & ofTileable) && (v->state & sfVisible); }

}  // namespace

// Background.

TBackground::TBackground(const TRect& bounds, char aPattern) : TView(bounds), pattern(aPattern) {
    growMode = gfGrowHiX | gfGrowHiY;
}

void TBackground::Draw() {
    TDrawBuffer b;
    b.MoveChar(0, pattern, static_cast<std::uint8_t>(GetColor(1)), size.x);
    WriteLine(0, 0, size.x, size.y, b);
}

TPalette TBackground::GetPalette() const { return cpBackground; }

// Desktop.

TDeskTop::TDeskTop(const TRect& bounds) : TGroup(bounds) {
    growMode = gfGrowHiX | gfGrowHiY;
    background = Insert(std::make_unique<TBackground>(GetExtent(), '\xB0'));
}

void TDeskTop::TileError() {}

void TDeskTop::Cascade(const TRect& r) {
    std::vector<TView*> windows;
    for (TView* v : SubViews())
        if (Tileable(v)) windows.push_back(v);
    if (windows.empty()) return;
    const int count = static_cast<int>(windows.size());
    TPoint min, max;
    windows.back()->SizeLimits(min, max);
    // The fit is checked before any window is moved, so a refused cascade leaves the present
    // arrangement as it was.
    if (min.x > r.b.x - r.a.x - count || min.y > r.b.y - r.a.y - count) {
        TileError();
        return;
    }
    // The front window gets the largest offset, so every title stays visible.
    int offset = count - 1;
    for (TView* v : windows) {
        // Only the top left corner moves in; the bottom right stays at r.b. Three windows over 80
        // columns are 80, 79 and 78 wide from back to front.
        TRect place = r;
        place.a.x += offset;
        place.a.y += offset;
        v->Locate(place);
        --offset;
    }
}

void TDeskTop::Tile(const TRect& r) {
    std::vector<TView*> windows;
    for (TView* v : SubViews())
        if (Tileable(v)) windows.push_back(v);
    if (windows.empty()) return;
    const int count = static_cast<int>(windows.size());
    int columns = 1, rows = 1;
    MostEqualDivisors(count, columns, rows);
    // A cell that would round down to no columns or no rows cannot hold a window, so nothing is
    // moved.
    if ((r.b.x - r.a.x) / columns == 0 || (r.b.y - r.a.y) / rows == 0) {
        TileError();
        return;
    }
    // Windows that do not fill the grid go one each into the rightmost columns, which then have
    // rows + 1 tiles. Five windows in a 2 by 2 grid leave one over: fullColumns is 2, so the left
    // column holds positions 0 and 1 and the right one positions 2, 3 and 4.
    const int leftOver = count % columns;
    const int fullColumns = (columns - leftOver) * rows;  // tiles in the columns of `rows` rows
    // Positions run down each column and then to the next. Counting down from the last gives the
    // first window in the list the bottom right cell: position 4 of five has x = (4 - 2) / 3 + 1 =
    // 1 and y = 2 of 3 rows.
    int position = count - 1;
    for (TView* v : windows) {
        int x, y, rowsHere;
        if (position < fullColumns) {
            x = position / rows;
            y = position % rows;
            rowsHere = rows;
        } else {
            x = (position - fullColumns) / (rows + 1) + (columns - leftOver);
            y = (position - fullColumns) % (rows + 1);
            rowsHere = rows + 1;
        }
        // Both edges come from DividerLoc, so a tile ends exactly where its neighbour begins and
        // rounding leaves no gap. Three columns over 0..80 divide at 26 and 53.
        TRect place(DividerLoc(r.a.x, r.b.x, columns, x), DividerLoc(r.a.y, r.b.y, rowsHere, y),
                    DividerLoc(r.a.x, r.b.x, columns, x + 1), DividerLoc(r.a.y, r.b.y, rowsHere, y + 1));
        v->Locate(place);
        --position;
    }
}

void TDeskTop::HandleEvent(TEvent& event) {
    TGroup::HandleEvent(event);
    if (event.what != evCommand) return;
    switch (event.message.command) {
    case cmNext:
        // Valid(cmReleasedFocus) lets the current view refuse to give up the focus. The command is
        // then still cleared below, as it has been dealt with.
        if (Valid(cmReleasedFocus)) SelectNext(false);
        break;
    case cmPrev:
        // Directly in front of the background means behind the other windows, so the current
        // window goes to the bottom of the stack.
        if (Valid(cmReleasedFocus) && current) current->PutInFrontOf(background);
        break;
    default: return;
    }
    ClearEvent(event);
}

// Program.

TProgram* TProgram::application = nullptr;
TDeskTop* TProgram::deskTop = nullptr;
TStatusLine* TProgram::statusLine = nullptr;
TMenuBar* TProgram::menuBar = nullptr;
int TProgram::appPalette = apColor;
std::uint8_t TProgram::actingMouseButtons = mbLeftButton | mbRightButton | mbMiddleButton;

TProgram::TProgram() : TGroup(TRect(0, 0, platform::TextScreen::kColumns, platform::TextScreen::kRows)) {
    application = this;
    // Called from a constructor, this reaches TProgram's own InitScreen even if a derived class
    // overrides it. The view factories avoid that by being called from InitViews, which runs in a
    // derived constructor or in Run.
    InitScreen();
    // The program is the root of the view tree, with no group above it to show, select or focus
    // it, so it takes these states on directly.
    state = sfVisible | sfSelected | sfFocused | sfModal | sfExposed;
    options = 0;
    InitEvents();
}

TProgram::~TProgram() {
    // Subviews go first, while the statics still name them.
    while (TView* v = First()) Remove(v).reset();
    FlushDestroyed();
    application = nullptr;
    deskTop = nullptr;
    statusLine = nullptr;
    menuBar = nullptr;
}

void TProgram::InitViews() {
    if (viewsBuilt_) return;
    // Set before the factories run, so a later call, such as the one in Run after a derived
    // constructor has built the views, changes nothing.
    viewsBuilt_ = true;
    if (auto desk = InitDeskTop(GetExtent())) deskTop = Insert(std::move(desk));
    if (auto status = InitStatusLine(GetExtent())) statusLine = Insert(std::move(status));
    if (auto bar = InitMenuBar(GetExtent())) menuBar = Insert(std::move(bar));
    RedrawAll();
}

// The rectangle is a copy, so each factory trims the full screen for itself. The desktop leaves
// the first row to the menu bar and the last to the status line.
std::unique_ptr<TDeskTop> TProgram::InitDeskTop(TRect r) {
    ++r.a.y;
    --r.b.y;
    return std::make_unique<TDeskTop>(r);
}

std::unique_ptr<TStatusLine> TProgram::InitStatusLine(TRect r) {
    using namespace platform;
    r.a.y = r.b.y - 1;
    return std::make_unique<TStatusLine>(
        r, std::vector<TStatusDef>{NewStatusDef(0, 0xFFFF,
                                                {NewStatusKey("~Alt-X~ Exit", kbAltX, cmQuit),
                                                 NewStatusKey("", kbF10, cmMenu),
                                                 NewStatusKey("", kbAltF3, cmClose),
                                                 NewStatusKey("", kbF5, cmZoom),
                                                 NewStatusKey("", kbCtrlF5, cmResize),
                                                 NewStatusKey("", kbF6, cmNext)})});
}

std::unique_ptr<TMenuBar> TProgram::InitMenuBar(TRect r) {
    r.b.y = r.a.y + 1;
    return std::make_unique<TMenuBar>(r, NewMenu());
}

// Reads appPalette for the shadow size, so the palette must be chosen beforehand. A later change
// of appPalette alters the colours through GetPalette, but the shadows only when this runs again.
void TProgram::InitScreen() {
    platform::TheHost().SetMode(platform::VideoMode::Text);
    // A monochrome screen has no darker shade to draw shadows with.
    shadowSize = appPalette == apMonochrome ? TPoint{0, 0} : TPoint{2, 1};
}

// Zeroing lastDownButtons is enough to forget the last press: an accepted press has a nonzero
// mask, so it cannot match as a second click.
void TProgram::InitEvents() {
    pendingEvent = TEvent{};
    mouseButtons = 0;
    autoDueMs = 0;
    lastDownMs = 0;
    lastDownButtons = 0;
}

// There is a single slot: a second event put before the next GetEvent replaces the first.
void TProgram::PutEvent(const TEvent& event) { pendingEvent = event; }

static std::uint8_t ActingButtons(std::uint8_t buttons) {
    return static_cast<std::uint8_t>(buttons & TProgram::actingMouseButtons);
}

// Turns the next host event into a framework event; false when nothing is waiting.
bool TProgram::NextHostEvent(TEvent& event) {
    using Type = platform::InputEvent::Type;
    platform::Host& host = platform::TheHost();
    event = TEvent{};
    // Input that yields no event, such as a press of a non-acting button, keeps the loop polling,
    // so false means the host queue is empty or a quit was read.
    while (auto input = host.PollEvent()) {
        switch (input->type) {
        case Type::Key:
            event.what = evKeyDown;
            event.keyDown.keyCode = WithShiftState(input->keyCode, input->shiftState);
            event.keyDown.shiftState = input->shiftState;
            return true;
        case Type::MouseDown: {
            // A second button pressed while one is held starts no new click.
            const std::uint8_t buttons = ActingButtons(input->buttons);
            if (!buttons || mouseButtons) continue;
            const TPoint where{input->column, input->row};
            const std::uint32_t now = host.NowMs();
            event.what = evMouseDown;
            event.mouse.where = where;
            event.mouse.buttons = buttons;
            // A double click is either reported by the host or found here: same buttons, same
            // cell, within doubleDelay ticks of 55 ms. The unsigned subtraction stays right when
            // the millisecond clock wraps.
            event.mouse.doubleClick = input->doubleClick ||
                                      (buttons == lastDownButtons && where == lastDownWhere &&
                                       now - lastDownMs <= doubleDelay * kTickMs);
            // A third press is a new first click.
            lastDownMs = event.mouse.doubleClick ? 0 : now;
            lastDownButtons = buttons;
            lastDownWhere = where;
            mouseButtons = buttons;
            mouseWhere = where;
            autoDueMs = now + repeatDelay * kTickMs;
            return true;
        }
        case Type::MouseUp:
            // Only the release of the button that made the click ends it.
            if (!mouseButtons || ActingButtons(input->buttons)) continue;
            event.what = evMouseUp;
            // Cleared before it is copied into the event, so evMouseUp carries no buttons and
            // auto-repeat stops.
            mouseButtons = 0;
            mouseWhere = {input->column, input->row};
            event.mouse.where = mouseWhere;
            event.mouse.buttons = mouseButtons;
            return true;
        case Type::MouseMove:
            mouseWhere = {input->column, input->row};
            // A move without acting buttons leaves mouseButtons alone; ending a click is left to
            // MouseUp, so a drag cannot finish without its evMouseUp.
            if (ActingButtons(input->buttons)) mouseButtons = ActingButtons(input->buttons);
            event.what = evMouseMove;
            event.mouse.where = mouseWhere;
            event.mouse.buttons = mouseButtons;
            return true;
        case Type::MouseWheel: break;  // the framework has no wheel
        case Type::Quit: quitting_ = true; return false;
        }
    }
    // A button held down repeats as evMouseAuto, once per tick after the first delay.
    if (mouseButtons && host.NowMs() >= autoDueMs) {
        // The next repeat is timed from now and not from the missed due time, so a slow handler is
        // not followed by a burst of repeats.
        autoDueMs = host.NowMs() + kTickMs;
        event.what = evMouseAuto;
        event.mouse.where = mouseWhere;
        event.mouse.buttons = mouseButtons;
        return true;
    }
    return false;
}

// While the program is asked to quit, the innermost modal view ends as cancelled with each
// event asked for, and at last the program itself gets cmQuit. A pressed button is let go
// first, so a drag in progress ends.
void TProgram::EndModalsForQuit(TEvent& event) {
    event = TEvent{};
    if (mouseButtons) {
        // Clearing the buttons here makes the next call go past this branch and on to the modal
        // views.
        mouseButtons = 0;
        event.what = evMouseUp;
        event.mouse.where = mouseWhere;
        return;
    }
    event.what = evCommand;
    TView* top = TopView();
    if (top && top != this) {
        top->EndModal(cmCancel);
        event.message.command = cmCancel;
    } else {
        event.message.command = cmQuit;
    }
}

// The order sets priority: a put event comes before host input, and quitting or idling happens
// only when both are empty. After Idle the caller gets an evNothing event, so its loop must accept
// one.
void TProgram::GetEvent(TEvent& event) {
    FlushDestroyed();
    if (pendingEvent.what != evNothing) {
        event = pendingEvent;
        pendingEvent.what = evNothing;
    } else if (!NextHostEvent(event)) {
        if (quitting_) {
            EndModalsForQuit(event);
            return;
        }
        Idle();
        event = TEvent{};
    }
    // The status line sees keys ahead of the other views and may change the event in place. It
    // gets a mouse press only if it is the first subview under the pointer.
    if (statusLine && ((event.what & evKeyDown) ||
                       ((event.what & evMouseDown) &&
                        FirstThat([&event](TView* v) { return v->ContainsMouse(event); }) == statusLine)))
        statusLine->HandleEvent(event);
}

void TProgram::HandleEvent(TEvent& event) {
    if (event.what == evKeyDown) {
        const char c = GetAltChar(event.keyDown.keyCode);
        // Alt+1 to Alt+9 ask the desktop for the window of that number. The key is cleared only if
        // a view answers; otherwise it goes on to the subviews as an ordinary key.
        if (c >= '1' && c <= '9' && Message(deskTop, evBroadcast, cmSelectWindowNum, nullptr, c - '0'))
            ClearEvent(event);
    }
    TGroup::HandleEvent(event);
    // Tested after the group has handled the event, so a subview can take cmQuit first by clearing
    // it.
    if (event.what == evCommand && event.message.command == cmQuit) {
        EndModal(cmQuit);
        ClearEvent(event);
    }
}

// The focused view deepest in the program places the cursor.
static void PlaceCursor(TView* root) {
    TView* v = root;
    while (auto* group = dynamic_cast<TGroup*>(v)) {
        if (!group->current) break;
        v = group->current;
    }
    v->ResetCursor();
}

void TProgram::Idle() {
    if (statusLine) statusLine->Update();
    if (commandSetChanged) {
        // Reset before the broadcast, so a command enabled or disabled by one of its handlers sets
        // the flag again and is announced at the next idle.
        commandSetChanged = false;
        Message(this, evBroadcast, cmCommandSetChanged, nullptr);
    }
    PlaceCursor(this);
    platform::Host& host = platform::TheHost();
    std::uint32_t wait = kTickMs;
    if (mouseButtons) {
        const std::uint32_t now = host.NowMs();
        // While a button is held the wait is cut to the next repeat: one due in 20 ms waits 20
        // instead of 55, and one already due does not wait at all.
        wait = autoDueMs > now ? std::min(wait, autoDueMs - now) : 0;
    }
    if (wait > 0) host.WaitForEvent(wait);
}

void TProgram::Run() {
    InitViews();
    Execute();
    // Without this a second Run would start by quitting at its first idle moment.
    quitting_ = false;
}

TPalette TProgram::GetPalette() const {
    switch (appPalette) {
    case apBlackWhite: return cpAppBlackWhite;
    case apMonochrome: return cpAppMonochrome;
    default: return cpAppColor;
    }
}

void TProgram::OutOfMemory() {}

bool TProgram::ValidViewCheck(TView* view) {
    if (!view) return false;
    // A view that could not get what it needs says so through Valid(cmValid).
    if (!view->Valid(cmValid)) {
        OutOfMemory();
        return false;
    }
    return true;
}

TWindow* TProgram::InsertWindow(std::unique_ptr<TWindow> window) {
    window = ValidView(std::move(window));
    // When the window is invalid, or the focused view will not let go, the unique_ptr destroys the
    // window on return. The pointer returned on success belongs to the desktop.
    if (!window || !deskTop || !deskTop->Valid(cmReleasedFocus)) return nullptr;
    return deskTop->Insert(std::move(window));
}

// The dialog is destroyed on return, so its values come back only through data, which must have
// the layout its SetData and GetData use. An invalid dialog returns cmCancel, the same as one the
// user cancelled, and in both cases data is left unwritten.
std::uint16_t TProgram::ExecuteDialog(std::unique_ptr<TDialog> dialog, void* data) {
    dialog = ValidView(std::move(dialog));
    if (!dialog) return cmCancel;
    if (data) dialog->SetData(data);
    // Without a desktop the dialog runs directly on the program.
    TGroup* host = deskTop ? static_cast<TGroup*>(deskTop) : this;
    const std::uint16_t result = host->ExecView(dialog.get());
    if (result != cmCancel && data) dialog->GetData(data);
    return result;
}

void TProgram::RedrawAll() {
    Redraw();
    PlaceCursor(this);
}

// Application.

TApplication::TApplication() = default;

void TApplication::Cascade() {
    if (deskTop) deskTop->Cascade(deskTop->GetExtent());
}

void TApplication::Tile() {
    if (deskTop) deskTop->Tile(deskTop->GetExtent());
}

}  // namespace textui
