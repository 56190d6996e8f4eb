#include "platform/sdl/sdl_host.h"

#include <SDL.h>
#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/cp852.h"
#include "platform/icon.h"
#include "platform/sdl/keymap.h"

namespace platform {
namespace {

constexpr std::uint64_t kPreciseSleepMicros = 2500;
constexpr int kScreenWidth = 640, kScreenHeight = 480;  // the picture's native size

std::uint64_t SteadyNanos() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// Whether a surface keeps pixels as 32-bit 0x..RRGGBB words, the scaler's own layout.
bool HoldsPackedRgb(const SDL_Surface& surface) {
    const SDL_PixelFormat& format = *surface.format;
    return format.BytesPerPixel == 4 && format.Rmask == 0xFF0000 && format.Gmask == 0x00FF00 && format.Bmask == 0x0000FF;
}

// The window's first size: twice the VGA picture, or the largest 4:3 size that fits the
// desktop with room for the window frame.
void DefaultWindowSize(int& width, int& height) {
    width = 1280;
    height = 960;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    const int fitHeight = std::min(usable.h * 9 / 10, usable.w * 9 / 10 * 3 / 4);
    height = std::clamp(fitHeight, 480, 960);
    width = height * 4 / 3;
}

std::uint8_t MouseButtonBit(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return kMouseLeft;
    case SDL_BUTTON_RIGHT: return kMouseRight;
    case SDL_BUTTON_MIDDLE: return kMouseMiddle;
    default: return 0;
    }
}

// SDL falls back to drawing off screen when there is no display; a window no one sees is
// no window, unless that driver was asked for by name.
bool ShowsOnADisplay() {
    const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver != "offscreen" && driver != "dummy") return true;
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    return chosen && driver == chosen;
}

// The icon the window list and the task bar show; the desktop entry names the same one.
void SetProgramIcon(SDL_Window* window) {
    RgbaImage icon = ProgramIcon(64);
    if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32,
                                                                  icon.width * 4, SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
    }
}

}  // namespace

std::unique_ptr<SdlHost> SdlHost::Create(std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<SdlHost> {
        if (error) *error = why;
        return nullptr;
    };
    std::string fontError;
    auto font = ConsoleFont::Load(ConsoleFont::DefaultFile(16), &fontError);
    if (!font) return fail(fontError);
    // The program catches SIGINT itself and turns it into a Quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The host scales and sends the pictures itself: without a graphics driver the
    // window's own pixels are the quickest way there, and looking for an accelerated
    // driver first would cost a tenth of a second at every start.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Without any display the video libraries would only add their own complaints.
    const auto isSet = [](const char* name) {
        const char* value = SDL_getenv(name);
        return value && *value;
    };
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") && !isSet("SDL_VIDEODRIVER"))
        return fail("cannot open a window: no display (DISPLAY is not set)");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("cannot open a window: ") + SDL_GetError());
    if (!ShowsOnADisplay()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        const char* display = SDL_getenv("DISPLAY");
        return fail(display && *display ? std::string("cannot open a window: cannot reach the display ") + display
                                        : std::string("cannot open a window: no display (DISPLAY is not set)"));
    }
    int width = 0, height = 0;
    DefaultWindowSize(width, height);
    SDL_Window* window = SDL_CreateWindow("Dronvik", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_RESIZABLE);
    if (!window) {
        const std::string why = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(why);
    }
    SetProgramIcon(window);
    SDL_SetWindowMinimumSize(window, kScreenWidth, kScreenHeight);
    std::unique_ptr<SdlHost> host(new SdlHost(window, std::move(*font)));
    if (!host->Canvas()) return fail(std::string("cannot draw into the window: ") + SDL_GetError());
    SDL_StartTextInput();
    host->PresentNow();
    return host;
}

SdlHost::SdlHost(SDL_Window* window, ConsoleFont font)
    : WindowHost(std::move(font)), window_(window), startNanos_(SteadyNanos()) {
    screenClosesWithProgram = true;
    // Short sleeps end when asked, not up to the default 50 us later.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

SdlHost::~SdlHost() {
    tone_.Play(0);
    if (shadow_) SDL_FreeSurface(shadow_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::uint64_t SdlHost::ElapsedMicros() const { return (SteadyNanos() - startNanos_) / 1000; }
std::uint64_t SdlHost::ClockMicros() { return ElapsedMicros(); }

// ---- input

void SdlHost::TakeWindowEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
}

void SdlHost::PointerArea(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

void SdlHost::ToggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full) SDL_GetWindowPosition(window_, &windowedPosition_.x, &windowedPosition_.y);
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // SDL before 2.30 puts the window back by its frame's corner where it gave its inside's,
    // a title bar lower each time, with some window managers: for a second after, a move
    // of it goes back where it was.
    if (full) placeBackUntilMicros_ = ElapsedMicros() + 1'000'000;
    WindowLost();
}

void SdlHost::Handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: RequestClose(); break;
    case SDL_KEYDOWN: {
        // Ctrl-F12 shows or hides the card panel, Alt-Enter makes the window fill the
        // screen and back, as DOS emulators do; the program sees neither.
        const SDL_Keysym& key = event.key.keysym;
        const bool panelKey = key.sym == SDLK_F12 && (key.mod & KMOD_CTRL);
        const bool fullScreenKey = key.sym == SDLK_RETURN && (key.mod & KMOD_ALT) && !(key.mod & KMOD_CTRL);
        if (panelKey || fullScreenKey) {
            if (panelKey) TogglePanel();
            else if (!event.key.repeat) ToggleFullScreen();
            keyGaveCode_ = true;
            AnswerSoon();
            break;
        }
        const auto code = TranslateKey(event.key.keysym.sym, event.key.keysym.mod);
        keyGaveCode_ = code.has_value();
        if (code) PressKey(*code, ShiftStateOf(event.key.keysym.mod));
        break;
    }
    case SDL_TEXTINPUT: {
        if (keyGaveCode_) break;
        const std::string_view text(event.text.text);
        const std::uint8_t shift = ShiftStateOf(static_cast<Uint16>(SDL_GetModState()));
        for (std::size_t pos = 0; pos < text.size();)
            if (auto code = TypedKey(DecodeUtf8(text, pos))) PressKey(*code, shift);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        MouseButton(event.button.x, event.button.y, MouseButtonBit(event.button.button),
                    event.type == SDL_MOUSEBUTTONDOWN, event.button.clicks);
        break;
    case SDL_MOUSEMOTION: MouseMove(event.motion.x, event.motion.y); break;
    case SDL_MOUSEWHEEL:
        if (event.wheel.y != 0)
            MouseWheel(event.wheel.mouseX, event.wheel.mouseY,
                       (event.wheel.y > 0) == (event.wheel.direction == SDL_MOUSEWHEEL_NORMAL) ? 1 : -1);
        break;
    case SDL_WINDOWEVENT:
        // A new size or an uncovered window needs drawing even though nothing changed.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            WindowLost();
        if (event.window.event == SDL_WINDOWEVENT_MOVED && ElapsedMicros() < placeBackUntilMicros_ &&
            (event.window.data1 != windowedPosition_.x || event.window.data2 != windowedPosition_.y))
            SDL_SetWindowPosition(window_, windowedPosition_.x, windowedPosition_.y);
        break;
    default: break;
    }
}

// ---- time

// The event wait counts whole milliseconds and wakes late; a short sleep (the card's 2 ms
// settle times) is slept and ended exactly instead, and takes its events afterwards.
bool SdlHost::WaitForWindow(std::uint64_t wake, std::uint64_t deadline) {
    const std::uint64_t now = ElapsedMicros();
    if (wake <= now) return false;
    if (deadline <= now + kPreciseSleepMicros) {
        SleepPrecisely(wake);
        return false;
    }
    return SDL_WaitEventTimeout(nullptr, static_cast<int>((wake - now + 999) / 1000)) != 0;
}

// The system wakes a sleeper some way late; the sleep is cut short by how late it woke
// lately and the last microseconds are waited out awake. A late wake raises that margin at
// once and it comes down slowly: on a busy machine the wakes scatter, and one that comes
// after its time costs the settle delays more than a few microseconds awake.
void SdlHost::SleepPrecisely(std::uint64_t until) {
    const std::uint64_t now = ElapsedMicros();
    if (until > now + wakesLateMicros_) {
        const std::uint64_t wanted = until - wakesLateMicros_;
        std::this_thread::sleep_for(std::chrono::microseconds(wanted - now));
        const std::uint64_t late = std::max(ElapsedMicros(), wanted) - wanted;
        const std::uint64_t margin = late > wakesLateMicros_ ? late : (wakesLateMicros_ * 15 + late) / 16;
        wakesLateMicros_ = std::min<std::uint64_t>(margin, kPreciseSleepMicros / 4);
    }
    std::uint64_t awake = ElapsedMicros();
    while (awake < until) awake = ElapsedMicros();
    MutableCounts().lateMicros += awake - until;
}

// ---- presenting

// The window keeps its height and grows or shrinks by the panel, within the desktop; it is
// never smaller than the native size. A window filling the screen only places them anew.
void SdlHost::PanelWidthChanged(int panelWidth) {
    SDL_SetWindowMinimumSize(window_, kScreenWidth + panelWidth, kScreenHeight);
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    int wanted = static_cast<int>(std::int64_t{height} * (kScreenWidth + panelWidth) / kScreenHeight);
    SDL_Rect usable{};
    const bool bounded =
        SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &usable) == 0 && usable.w > 0;
    if (bounded) wanted = std::min(wanted, usable.w);
    SDL_SetWindowSize(window_, wanted, height);
    // A window grown past the desktop's right edge moves left, so the panel stays in sight.
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    if (bounded && x + wanted > usable.x + usable.w) SDL_SetWindowPosition(window_, std::max(usable.x, usable.x + usable.w - wanted), y);
}

std::optional<WindowHost::DrawingArea> SdlHost::BeginDrawing() {
    SDL_Surface* canvas = Canvas();
    if (!canvas) return std::nullopt;
    if (SDL_MUSTLOCK(canvas) && SDL_LockSurface(canvas) != 0) return std::nullopt;
    drawing_ = canvas;
    return DrawingArea{static_cast<std::uint32_t*>(canvas->pixels), canvas->w, canvas->h, canvas->pitch / 4,
                       PixelOrder::Xrgb};
}

void SdlHost::EndDrawing(const std::vector<PixelRect>& changed) {
    if (!drawing_) return;
    if (SDL_MUSTLOCK(drawing_)) SDL_UnlockSurface(drawing_);
    drawing_ = nullptr;
    if (changed.empty()) return;
    std::vector<SDL_Rect> rects;
    rects.reserve(changed.size());
    for (const PixelRect& area : changed) rects.push_back({area.x, area.y, area.width, area.height});
    if (shadow_) {
        SDL_Surface* window = SDL_GetWindowSurface(window_);
        for (SDL_Rect area : rects) {
            SDL_Rect to = area;
            if (window) SDL_BlitSurface(shadow_, &area, window, &to);
        }
    }
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

SDL_Surface* SdlHost::Canvas() {
    SDL_Surface* window = SDL_GetWindowSurface(window_);
    if (!window) return nullptr;
    if (HoldsPackedRgb(*window)) {
        if (shadow_) SDL_FreeSurface(shadow_);
        shadow_ = nullptr;
        return window;
    }
    if (!shadow_ || shadow_->w != window->w || shadow_->h != window->h) {
        if (shadow_) SDL_FreeSurface(shadow_);
        shadow_ = SDL_CreateRGBSurfaceWithFormat(0, window->w, window->h, 32, SDL_PIXELFORMAT_RGB888);
        WindowLost();
    }
    return shadow_;
}

RgbImage SdlHost::ReadWindow() {
    Present(true);
    RgbImage image;
    SDL_Surface* canvas = Canvas();
    if (!canvas || (SDL_MUSTLOCK(canvas) && SDL_LockSurface(canvas) != 0)) return image;
    image.width = canvas->w;
    image.height = canvas->h;
    image.pixels.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < canvas->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(canvas->pixels) + y * canvas->pitch);
        for (int x = 0; x < canvas->w; ++x)
            image.pixels.push_back({static_cast<std::uint8_t>(row[x] >> 16), static_cast<std::uint8_t>(row[x] >> 8),
                                    static_cast<std::uint8_t>(row[x])});
    }
    if (SDL_MUSTLOCK(canvas)) SDL_UnlockSurface(canvas);
    return image;
}

}  // namespace platform
