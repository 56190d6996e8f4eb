#include "platform/web/web_host.h"

#include <emscripten.h>

#include <array>

#include "platform/web/keymap.h"

// The page (page/dronvik.js) queues the events of its canvas and keyboard; the host takes
// them one at a time as fields. wait() resolves after `ms` or as soon as an event comes.
EM_JS(int, dronvik_next_event, (int* fields, char* code, int codeSize, char* key, int keySize), {
    const event = Module.dronvikPage.events.shift();
    if (!event) return 0;
    HEAP32.set([event.type, event.modifiers | 0, event.x | 0, event.y | 0, event.button | 0, event.count | 0,
                event.character | 0], fields >> 2);
    stringToUTF8(event.code || "", code, codeSize);
    stringToUTF8(event.key || "", key, keySize);
    return 1;
});
EM_ASYNC_JS(void, dronvik_wait, (double ms), { await Module.dronvikPage.wait(ms); });
EM_JS(void, dronvik_tone, (int hz), { Module.dronvikPage.tone(hz); });
EM_JS(void, dronvik_canvas_size, (int* size), {
    const [width, height] = Module.dronvikPage.canvasSize();
    HEAP32.set([width, height], size >> 2);
});
EM_JS(void, dronvik_paint, (const void* pixels, int width, int height, int x, int y, int areaWidth, int areaHeight), {
    Module.dronvikPage.paint(pixels, width, height, x, y, areaWidth, areaHeight);
});
EM_JS(void, dronvik_counted, (double presents, double panelDraws, int x, int y, int width, int height), {
    Module.dronvikPage.counted(presents, panelDraws, {x: x, y: y, width: width, height: height});
});

namespace platform {
namespace {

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

// One event of the page, as dronvik_next_event gives it; positions in canvas pixels.
struct WebHost::PageEvent {
    enum Type : int { None, Key, MouseDown, MouseUp, MouseMove, Wheel, Resize };
    std::array<int, 7> fields{};
    std::array<char, 32> code{};
    std::array<char, 32> key{};

    Type type() const { return static_cast<Type>(fields[0]); }
    std::uint8_t modifiers() const { return static_cast<std::uint8_t>(fields[1]); }
    int x() const { return fields[2]; }
    int y() const { return fields[3]; }
    int button() const { return fields[4]; }  // the button pressed or let go
    int count() const { return fields[5]; }   // clicks in a row; the wheel's steps
    char32_t character() const { return static_cast<char32_t>(fields[6]); }
};

std::unique_ptr<WebHost> WebHost::Create(std::string* error) {
    auto font = ConsoleFont::Load(ConsoleFont::DefaultFile(16), error);
    if (!font) return nullptr;
    return std::unique_ptr<WebHost>(new WebHost(std::move(*font)));
}

WebHost::WebHost(ConsoleFont font) : WindowHost(std::move(font)), startMicros_(PageMicros()) {
    // What the page's tests and benchmark read: how often the canvas and the panel were
    // drawn, and where the screen is.
    SetPresentObserver([this] {
        const PixelRect screen = ScreenPlace();
        dronvik_counted(static_cast<double>(Counted().presents), static_cast<double>(Counted().panelDraws), screen.x,
                        screen.y, screen.width, screen.height);
    });
}

WebHost::~WebHost() { dronvik_tone(0); }

void WebHost::Sound(std::uint16_t hz) { dronvik_tone(hz); }

std::uint64_t WebHost::ClockMicros() { return PageMicros() - startMicros_; }

// ---- input

void WebHost::TakeWindowEvents() {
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
        if (code == "F12" && (event.modifiers() & web::kCtrl)) return TogglePanel();
        const std::uint8_t shift = web::ShiftStateOf(event.modifiers());
        if (auto translated = web::TranslateKey(code, key, event.modifiers())) {
            PressKey(*translated, shift);
        } else if (!(event.modifiers() & (web::kCtrl | web::kAlt)) && event.character()) {
            if (auto typed = TypedKey(event.character())) PressKey(*typed, shift);
        }
        return;
    }
    case PageEvent::MouseDown:
    case PageEvent::MouseUp:
        return MouseButton(event.x(), event.y(), ButtonBit(event.button()), event.type() == PageEvent::MouseDown,
                           event.count());
    case PageEvent::MouseMove: return MouseMove(event.x(), event.y());
    case PageEvent::Wheel: return MouseWheel(event.x(), event.y(), event.count());
    case PageEvent::Resize: return WindowLost();
    case PageEvent::None: return;
    }
}

void WebHost::PointerArea(int& width, int& height) const {
    width = width_;
    height = height_;
}

// ---- time

// The browser draws and delivers events only while the program sleeps; any of them may
// have come by the time the wait ends. Its timers count whole milliseconds: a wait of a
// part of one would end early and cost a second wait, each a trip out of the program and
// back.
bool WebHost::WaitForWindow(std::uint64_t wake, std::uint64_t) {
    const std::uint64_t now = ClockMicros();
    if (wake > now) dronvik_wait(static_cast<double>((wake - now + 999) / 1000));
    return true;
}

// ---- presenting

std::optional<WindowHost::DrawingArea> WebHost::BeginDrawing() {
    std::array<int, 2> size{};
    dronvik_canvas_size(size.data());
    if (size[0] <= 0 || size[1] <= 0) return std::nullopt;
    if (size[0] != width_ || size[1] != height_) {
        width_ = size[0];
        height_ = size[1];
        pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), kOpaqueBlack);
    }
    return DrawingArea{pixels_.data(), width_, height_, width_, PixelOrder::Xbgr};
}

void WebHost::EndDrawing(const std::vector<PixelRect>& changed) {
    for (const PixelRect& area : changed)
        dronvik_paint(pixels_.data(), width_, height_, area.x, area.y, area.width, area.height);
}

}  // namespace platform
