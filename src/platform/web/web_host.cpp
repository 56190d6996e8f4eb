#include "platform/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>

#include "platform/web/canvas.h"
#include "platform/web/keymap.h"

// The page (page/dronvik.js) queues the events of its canvases and keyboard; the host takes
// them one at a time as fields. wait() resolves after `ms` or as soon as an event comes.
EM_JS(int, dronvik_next_event, (int* fields, char* code, int codeSize, char* key, int keySize), {
    const event = Module.dronvikPage.events.shift();
    if (!event) return 0;
    HEAP32.set([event.type, event.modifiers | 0, event.x | 0, event.y | 0, event.button | 0, event.count | 0,
                event.onPanel ? 1 : 0, event.character | 0], fields >> 2);
    stringToUTF8(event.code || "", code, codeSize);
    stringToUTF8(event.key || "", key, keySize);
    return 1;
});
EM_ASYNC_JS(void, dronvik_wait, (double ms), { await Module.dronvikPage.wait(ms); });
EM_JS(void, dronvik_tone, (int hz), { Module.dronvikPage.tone(hz); });
EM_JS(void, dronvik_show_panel, (int shown), { Module.dronvikPage.showPanel(shown != 0); });

namespace platform {
namespace {

constexpr std::uint64_t kBlinkMs = 250;  // on and off phases of blinking text and cursor
constexpr int kTextWidth = TextScreen::kColumns * 8;
constexpr std::uint64_t kPanelLookMicros = 100'000;

std::uint64_t PageMicros() { return static_cast<std::uint64_t>(emscripten_get_now() * 1000.0); }

std::uint8_t ButtonBit(int button) {
    switch (button) {
    case 0: return kMouseLeft;
    case 1: return kMouseMiddle;
    case 2: return kMouseRight;
    default: return 0;
    }
}

}  // namespace

// One event of the page, as dronvik_next_event gives it.
struct WebHost::PageEvent {
    enum Type : int { None, Key, MouseDown, MouseUp, MouseMove, Wheel };
    std::array<int, 8> fields{};
    std::array<char, 32> code{};
    std::array<char, 32> key{};

    Type type() const { return static_cast<Type>(fields[0]); }
    std::uint8_t modifiers() const { return static_cast<std::uint8_t>(fields[1]); }
    int x() const { return fields[2]; }
    int y() const { return fields[3]; }
    int button() const { return fields[4]; }  // the button pressed or let go; the held ones for moves
    int count() const { return fields[5]; }   // clicks in a row; the wheel's steps
    bool onPanel() const { return fields[6] != 0; }
    char32_t character() const { return static_cast<char32_t>(fields[7]); }
};

std::unique_ptr<WebHost> WebHost::Create(std::string* error) {
    auto font = ConsoleFont::Load(ConsoleFont::DefaultFile(16), error);
    if (!font) return nullptr;
    return std::unique_ptr<WebHost>(new WebHost(std::move(*font)));
}

WebHost::WebHost(ConsoleFont font) : font_(std::move(font)), startMicros_(PageMicros()) { panelFrame_.Resize(0, 0); }

WebHost::~WebHost() { dronvik_tone(0); }

void WebHost::Sound(std::uint16_t hz) { dronvik_tone(hz); }

std::uint64_t WebHost::ClockMicros() { return PageMicros() - startMicros_; }

// ---- input

void WebHost::Pump() {
    PageEvent event;
    while (dronvik_next_event(event.fields.data(), event.code.data(), static_cast<int>(event.code.size()),
                              event.key.data(), static_cast<int>(event.key.size())))
        Handle(event);
}

void WebHost::Handle(const PageEvent& event) {
    switch (event.type()) {
    case PageEvent::Key: {
        const std::string_view code(event.code.data()), key(event.key.data());
        // Ctrl-F12 shows or hides the card panel; the program never sees it.
        if (code == "F12" && (event.modifiers() & web::kCtrl)) {
            sidePanelShown = !sidePanelShown;
            return;
        }
        const std::uint8_t shift = web::ShiftStateOf(event.modifiers());
        if (auto translated = web::TranslateKey(code, key, event.modifiers())) {
            Push(InputEvent::Key(*translated, shift));
        } else if (!(event.modifiers() & (web::kCtrl | web::kAlt)) && event.character()) {
            if (auto typed = TypedKey(event.character())) Push(InputEvent::Key(*typed, shift));
        }
        return;
    }
    case PageEvent::MouseDown: HandleMouseButton(event, true); return;
    case PageEvent::MouseUp: HandleMouseButton(event, false); return;
    case PageEvent::MouseMove: HandleMouseMove(event); return;
    case PageEvent::Wheel: {
        InputEvent wheel;
        wheel.type = InputEvent::Type::MouseWheel;
        wheel.wheel = event.count() > 0 ? 1 : -1;
        if (event.onPanel()) {
            if (PanelWidth()) GetSidePanel()->MouseWheel(event.x(), event.y(), wheel.wheel);
            panelTouched_ = true;
        } else if (PlaceMouse(wheel, event.x(), event.y(), false)) {
            Push(wheel);
        }
        return;
    }
    case PageEvent::None: return;
    }
}

bool WebHost::PlaceMouse(InputEvent& event, int x, int y, bool clampToScreen) {
    // In text mode the 640x400 picture is what fills the screen, so rows are 16 lines high.
    const bool text = Mode() == VideoMode::Text;
    const int width = text ? kTextWidth : Frame().Width();
    const int height = text ? TextScreen::kRows * 16 : Frame().Height();
    const bool inside = x >= 0 && y >= 0 && x < width && y < height;
    if (!inside && !clampToScreen) return false;
    event.x = std::clamp(x, 0, width - 1);
    event.y = std::clamp(y, 0, height - 1);
    event.column = event.x * TextScreen::kColumns / width;
    event.row = event.y * TextScreen::kRows / height;
    return true;
}

void WebHost::HandleMouseButton(const PageEvent& event, bool down) {
    const std::uint8_t bit = ButtonBit(event.button());
    if (!bit) return;
    if (down && event.onPanel()) {
        if (!PanelWidth()) return;
        panelButtons_ = static_cast<std::uint8_t>(panelButtons_ | bit);
        GetSidePanel()->MouseDown(event.x(), event.y(), bit);
        panelTouched_ = true;
        return;
    }
    if (!down && (panelButtons_ & bit)) {
        panelButtons_ = static_cast<std::uint8_t>(panelButtons_ & ~bit);
        if (PanelWidth()) GetSidePanel()->MouseMove(event.x(), event.y(), panelButtons_);
        panelTouched_ = true;
        return;
    }
    // A press outside the screen is not the program's; the release of one it saw always
    // is, wherever it happens, or its drag would never end.
    if (!down && !(mouseButtons_ & bit)) return;
    InputEvent mouse;
    mouse.type = down ? InputEvent::Type::MouseDown : InputEvent::Type::MouseUp;
    if (!PlaceMouse(mouse, event.x(), event.y(), !down)) return;
    mouseButtons_ = down ? static_cast<std::uint8_t>(mouseButtons_ | bit) : static_cast<std::uint8_t>(mouseButtons_ & ~bit);
    mouse.buttons = mouseButtons_;
    mouse.doubleClick = down && event.count() >= 2;
    Push(mouse);
}

void WebHost::HandleMouseMove(const PageEvent& event) {
    // A drag that began on the panel stays the panel's wherever the mouse goes; the page
    // sends its moves in panel pixels.
    if (panelButtons_ && !PanelWidth()) panelButtons_ = 0;
    if (panelButtons_) {
        if (event.onPanel()) GetSidePanel()->MouseMove(event.x(), event.y(), panelButtons_);
        panelTouched_ = true;
        return;
    }
    if (event.onPanel()) return;
    InputEvent move;
    move.type = InputEvent::Type::MouseMove;
    move.buttons = mouseButtons_;
    if (!PlaceMouse(move, event.x(), event.y(), mouseButtons_ != 0)) return;
    // The text screen has nothing finer than a cell to move over.
    const bool moved = Mode() == VideoMode::Text ? (move.column != lastMove_.column || move.row != lastMove_.row)
                                                 : (move.x != lastMove_.x || move.y != lastMove_.y);
    if (!moved && move.buttons == lastMove_.buttons) return;
    lastMove_ = move;
    Push(move);
}

// ---- time

bool WebHost::BlinkOn() const { return (PageMicros() - startMicros_) / 1000 / kBlinkMs % 2 == 0; }

std::uint64_t WebHost::NextWakeMicros(std::uint64_t until) const {
    if (Mode() != VideoMode::Text || !shownText_.Blinks()) return until;
    const std::uint64_t nowMs = (PageMicros() - startMicros_) / 1000;
    return std::min(until, (nowMs / kBlinkMs + 1) * kBlinkMs * 1000);
}

void WebHost::SleepUntil(std::uint64_t micros) {
    // The browser draws and delivers events only while the program sleeps. Only input that
    // arrives meanwhile ends the sleep: a key queued before, which a run keeps for its next
    // row, would make every sleep return at once and the page stand still.
    const std::size_t queued = QueuedEvents();
    for (;;) {
        PresentIfChanged();
        if (QueuedEvents() != queued) return;
        const std::uint64_t now = ClockMicros();
        if (now >= micros) return;
        dronvik_wait(static_cast<double>(NextWakeMicros(micros) - now) / 1000.0);
        Pump();
    }
}

// ---- presenting

int WebHost::PanelWidth() const {
    const SidePanel* panel = GetSidePanel();
    return panel && sidePanelShown ? std::max(panel->Width(), 0) : 0;
}

void WebHost::PresentIfChanged() {
    PresentPanel();
    PresentScreen();
}

void WebHost::PresentPanel() {
    const int panelWidth = PanelWidth();
    const std::uint64_t now = ClockMicros();
    if (panelWidth != shownPanelWidth_) {
        dronvik_show_panel(panelWidth > 0);
        shownPanelWidth_ = panelWidth;
        shownPanelPixels_.clear();
        nextPanelLookMicros_ = now;
    }
    // Drawing the panel to learn whether it changed is most of what an idle tab costs: it is
    // looked at ten times a second, and at once after the mouse worked it.
    if (!panelWidth || (now < nextPanelLookMicros_ && !panelTouched_)) return;
    nextPanelLookMicros_ = now + kPanelLookMicros;
    panelTouched_ = false;
    if (panelFrame_.Width() != panelWidth) panelFrame_.Resize(panelWidth, SidePanel::kHeight);
    GetSidePanel()->Draw(panelFrame_);
    if (panelFrame_.Pixels() == shownPanelPixels_) return;
    web::Show(web::Canvas::Panel, panelFrame_);
    shownPanelPixels_ = panelFrame_.Pixels();
}

void WebHost::PresentScreen() {
    const bool blinkOn = BlinkOn();
    if (shownValid_ && Mode() == shownMode_) {
        if (Mode() == VideoMode::Text && Screen() == shownText_ &&
            (blinkOn == shownBlinkOn_ || !shownText_.Blinks()))
            return;
        if (Mode() == VideoMode::Graphics && Frame().palette == shownPalette_ && Frame().Pixels() == shownPixels_)
            return;
    }
    shownValid_ = true;
    shownMode_ = Mode();
    shownBlinkOn_ = blinkOn;
    if (Mode() == VideoMode::Text) {
        RenderTextScreen(Screen(), font_, blinkOn, textImage_);
        web::Show(web::Canvas::Screen, textImage_);
        shownText_ = Screen();
    } else {
        web::Show(web::Canvas::Screen, Frame());
        shownPixels_ = Frame().Pixels();
        shownPalette_ = Frame().palette;
    }
}

}  // namespace platform
