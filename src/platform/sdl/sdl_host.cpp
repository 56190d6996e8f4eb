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
#include "platform/sdl/screen_layout.h"

namespace platform {
namespace {

constexpr std::uint64_t kFrameMs = 16;   // present at most about 60 times a second
constexpr std::uint64_t kBlinkMs = 250;  // on and off phases of blinking text and cursor
constexpr std::uint64_t kPreciseSleepMicros = 2500;
constexpr int kTextWidth = TextScreen::kColumns * 8;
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
    : window_(window), font_(std::move(font)), startNanos_(SteadyNanos()) {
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

void SdlHost::Pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    PresentIfDue();
}

void SdlHost::PushInput(const InputEvent& event) {
    Push(event);
    ++pushes_;
    answerInput_ = true;
}

void SdlHost::ToggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full) SDL_GetWindowPosition(window_, &windowedPosition_.x, &windowedPosition_.y);
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // SDL before 2.30 puts the window back by its frame's corner where it gave its inside's,
    // a title bar lower each time, with some window managers: for a second after, a move
    // of it goes back where it was.
    if (full) placeBackUntilMicros_ = ElapsedMicros() + 1'000'000;
    windowValid_ = false;
}

void SdlHost::Handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: {
        InputEvent quit;
        quit.type = InputEvent::Type::Quit;
        PushInput(quit);
        break;
    }
    case SDL_KEYDOWN: {
        // Ctrl-F12 shows or hides the card panel, Alt-Enter makes the window fill the
        // screen and back, as DOS emulators do; the program sees neither.
        const SDL_Keysym& key = event.key.keysym;
        const bool panelKey = key.sym == SDLK_F12 && (key.mod & KMOD_CTRL);
        const bool fullScreenKey = key.sym == SDLK_RETURN && (key.mod & KMOD_ALT) && !(key.mod & KMOD_CTRL);
        if (panelKey || fullScreenKey) {
            if (panelKey) sidePanelShown = !sidePanelShown;
            else if (!event.key.repeat) ToggleFullScreen();
            keyGaveCode_ = true;
            answerInput_ = true;
            break;
        }
        const auto code = TranslateKey(event.key.keysym.sym, event.key.keysym.mod);
        keyGaveCode_ = code.has_value();
        if (code) PushInput(InputEvent::Key(*code, ShiftStateOf(event.key.keysym.mod)));
        break;
    }
    case SDL_TEXTINPUT: {
        if (keyGaveCode_) break;
        const std::string_view text(event.text.text);
        const std::uint8_t shift = ShiftStateOf(static_cast<Uint16>(SDL_GetModState()));
        for (std::size_t pos = 0; pos < text.size();)
            if (auto code = TypedKey(DecodeUtf8(text, pos))) PushInput(InputEvent::Key(*code, shift));
        break;
    }
    case SDL_MOUSEBUTTONDOWN: HandleMouseButton(event.button, true); break;
    case SDL_MOUSEBUTTONUP: HandleMouseButton(event.button, false); break;
    case SDL_MOUSEMOTION: HandleMouseMotion(event.motion); break;
    case SDL_MOUSEWHEEL:
        if (event.wheel.y != 0) {
            InputEvent wheel;
            wheel.type = InputEvent::Type::MouseWheel;
            wheel.wheel = (event.wheel.y > 0) == (event.wheel.direction == SDL_MOUSEWHEEL_NORMAL) ? 1 : -1;
            if (auto onPanel = PanelPointAt(event.wheel.mouseX, event.wheel.mouseY))
                GetSidePanel()->MouseWheel(onPanel->x, onPanel->y, wheel.wheel);
            else if (PlaceMouse(wheel, event.wheel.mouseX, event.wheel.mouseY, false))
                PushInput(wheel);
        }
        break;
    case SDL_WINDOWEVENT:
        // A new size or an uncovered window needs drawing even though nothing changed.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            windowValid_ = false;
        if (event.window.event == SDL_WINDOWEVENT_MOVED && ElapsedMicros() < placeBackUntilMicros_ &&
            (event.window.data1 != windowedPosition_.x || event.window.data2 != windowedPosition_.y))
            SDL_SetWindowPosition(window_, windowedPosition_.x, windowedPosition_.y);
        break;
    default: break;
    }
}

bool SdlHost::PlaceMouse(InputEvent& event, int windowX, int windowY, bool clampToScreen) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    const ScreenLayout layout(width, height, PanelWidth());
    // In text mode the 640x400 picture is what fills the screen, so rows are 16 lines high.
    const bool text = Mode() == VideoMode::Text;
    const int imageWidth = text ? kTextWidth : Frame().Width();
    const int imageHeight = text ? TextScreen::kRows * 16 : Frame().Height();
    auto point = layout.ToImage(windowX, windowY, imageWidth, imageHeight);
    if (!point && !clampToScreen) return false;
    const ImagePoint at = point ? *point : layout.ToImageClamped(windowX, windowY, imageWidth, imageHeight);
    event.x = at.x;
    event.y = at.y;
    event.column = at.x * TextScreen::kColumns / imageWidth;
    event.row = at.y * TextScreen::kRows / imageHeight;
    return true;
}

std::optional<ImagePoint> SdlHost::PanelPointAt(int windowX, int windowY) const {
    if (!PanelWidth()) return std::nullopt;
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    return ScreenLayout(width, height, PanelWidth()).ToPanel(windowX, windowY);
}

ImagePoint SdlHost::PanelPointNear(int windowX, int windowY) const {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    const PixelRect panel = ScreenLayout(width, height, PanelWidth()).Panel();
    if (panel.width <= 0 || panel.height <= 0) return {};
    const auto scaled = [](int offset, int units, int pixels) {
        return static_cast<int>(std::floor(static_cast<double>(offset) * units / pixels));
    };
    return {scaled(windowX - panel.x, PanelWidth(), panel.width),
            scaled(windowY - panel.y, SidePanel::kHeight, panel.height)};
}

void SdlHost::HandleMouseButton(const SDL_MouseButtonEvent& button, bool down) {
    const std::uint8_t bit = MouseButtonBit(button.button);
    if (!bit) return;
    if (down) {
        if (auto onPanel = PanelPointAt(button.x, button.y)) {
            panelButtons_ = static_cast<std::uint8_t>(panelButtons_ | bit);
            GetSidePanel()->MouseDown(onPanel->x, onPanel->y, bit);
            return;
        }
    } else if (panelButtons_ & bit) {
        panelButtons_ = static_cast<std::uint8_t>(panelButtons_ & ~bit);
        if (PanelWidth()) {
            const ImagePoint at = PanelPointNear(button.x, button.y);
            GetSidePanel()->MouseMove(at.x, at.y, panelButtons_);
        }
        return;
    }
    InputEvent event;
    event.type = down ? InputEvent::Type::MouseDown : InputEvent::Type::MouseUp;
    // A press outside the screen is not the program's; the release of one it saw always
    // is, wherever it happens, or its drag would never end.
    const bool wasHeld = (mouseButtons_ & bit) != 0;
    if (!down && !wasHeld) return;
    if (!PlaceMouse(event, button.x, button.y, !down)) return;
    mouseButtons_ = down ? static_cast<std::uint8_t>(mouseButtons_ | bit) : static_cast<std::uint8_t>(mouseButtons_ & ~bit);
    event.buttons = mouseButtons_;
    event.doubleClick = down && button.clicks >= 2;
    PushInput(event);
}

void SdlHost::HandleMouseMotion(const SDL_MouseMotionEvent& motion) {
    // A drag that began on the panel stays the panel's wherever the mouse goes; the panel
    // may have been hidden meanwhile.
    if (panelButtons_ && !PanelWidth()) panelButtons_ = 0;
    if (panelButtons_) {
        const ImagePoint at = PanelPointNear(motion.x, motion.y);
        GetSidePanel()->MouseMove(at.x, at.y, panelButtons_);
        return;
    }
    InputEvent event;
    event.type = InputEvent::Type::MouseMove;
    event.buttons = mouseButtons_;
    if (!PlaceMouse(event, motion.x, motion.y, mouseButtons_ != 0)) return;
    // The text screen has nothing finer than a cell to move over.
    const bool moved = Mode() == VideoMode::Text ? (event.column != lastMove_.column || event.row != lastMove_.row)
                                                 : (event.x != lastMove_.x || event.y != lastMove_.y);
    if (!moved && event.buttons == lastMove_.buttons) return;
    lastMove_ = event;
    PushInput(event);
}

// ---- time

std::uint64_t SdlHost::NextWakeMicros(std::uint64_t until) const {
    const std::uint64_t nowMs = ElapsedMicros() / 1000;
    std::uint64_t wake = until;
    // A change made just after the last present waits for the next frame.
    if (nowMs < nextPresentMs_) wake = std::min(wake, nextPresentMs_ * 1000);
    if (Mode() == VideoMode::Text && textRendered_ && renderedText_.Blinks())
        wake = std::min(wake, (nowMs / kBlinkMs + 1) * kBlinkMs * 1000);
    return wake;
}

void SdlHost::SleepUntil(std::uint64_t micros) {
    // The program has done what the input asked and waits: show it now, not a frame later.
    if (answerInput_) {
        answerInput_ = false;
        Present(false);
    }
    // The event wait counts whole milliseconds and wakes late; a short wait (the card's 2 ms
    // settle times) is slept and ended exactly instead, and takes its events afterwards.
    const bool exact = micros <= ElapsedMicros() + kPreciseSleepMicros;
    // The caller has just pumped; this pumps again only when an event wakes it.
    for (;;) {
        const std::uint64_t now = ElapsedMicros();
        if (now >= micros) return;
        const std::uint64_t waitMicros = NextWakeMicros(micros) - now;
        if (exact) {
            SleepPrecisely(now + waitMicros);
        } else if (SDL_WaitEventTimeout(nullptr, static_cast<int>((waitMicros + 999) / 1000))) {
            const std::uint64_t pushesBefore = pushes_;
            Pump();
            if (pushes_ != pushesBefore) return;
            continue;
        }
        PresentIfDue();
    }
}

// The system wakes a sleeper some way late; the sleep is cut short by how late it woke
// lately and the last microseconds are waited out awake.
void SdlHost::SleepPrecisely(std::uint64_t until) {
    const std::uint64_t now = ElapsedMicros();
    if (until > now + wakesLateMicros_) {
        const std::uint64_t wanted = until - wakesLateMicros_;
        std::this_thread::sleep_for(std::chrono::microseconds(wanted - now));
        const std::uint64_t late = std::max(ElapsedMicros(), wanted) - wanted;
        wakesLateMicros_ = std::min<std::uint64_t>((wakesLateMicros_ * 7 + late) / 8, kPreciseSleepMicros / 4);
    }
    std::uint64_t awake = ElapsedMicros();
    while (awake < until) awake = ElapsedMicros();
    counts_.lateMicros += awake - until;
}

// ---- presenting

int SdlHost::PanelWidth() const {
    const SidePanel* panel = GetSidePanel();
    return panel && sidePanelShown ? std::max(panel->Width(), 0) : 0;
}

// The window keeps its height and grows or shrinks by the panel, within the desktop; it is
// never smaller than the native size. A window filling the screen only places them anew.
void SdlHost::FitWindowToPanel(int panelWidth) {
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

void SdlHost::PresentIfDue() {
    if (ElapsedMicros() / 1000 < nextPresentMs_) return;
    Present(false);
}

void SdlHost::PresentNow() { Present(true); }

bool SdlHost::Present(bool whole) {
    const std::uint64_t startMicros = ElapsedMicros();
    const std::uint64_t startMs = startMicros / 1000;
    const bool blinkOn = (startMs / kBlinkMs) % 2 == 0;
    if (PanelWidth() != shownPanelWidth_) {
        FitWindowToPanel(PanelWidth());
        shownPanelWidth_ = PanelWidth();
        windowValid_ = false;
    }
    SDL_Surface* canvas = Canvas();
    if (!canvas) return false;
    if (SDL_MUSTLOCK(canvas) && SDL_LockSurface(canvas) != 0) return false;
    std::vector<SDL_Rect> sent;
    const bool wholeFrame = whole || !windowValid_;
    if (wholeFrame) {
        ++counts_.wholeFrames;
        SDL_FillRect(canvas, nullptr, 0);
        shownScreen_.Forget();
        shownPanel_.Forget();
        sent.push_back({0, 0, canvas->w, canvas->h});
        windowValid_ = true;
    }
    const ScreenLayout layout(canvas->w, canvas->h, PanelWidth());
    const bool nearest = layout.WholeScale() > 0;
    const std::size_t before = sent.size();
    bool fresh = true;
    const FrameBuffer& screen = ScreenPicture(blinkOn, fresh);
    DrawChanges(screen, fresh, shownScreen_, screenPlacement_, layout.Screen(), nearest, canvas, sent);
    if (sent.size() > before && !wholeFrame) ++counts_.screenUploads;
    if (PanelWidth()) {
        const bool drawn = RedrawPanel();
        const std::size_t screenSent = sent.size();
        DrawChanges(panelFrame_, drawn, shownPanel_, panelPlacement_, layout.Panel(), nearest, canvas, sent);
        if (sent.size() > screenSent && !wholeFrame) ++counts_.panelUploads;
    }
    if (SDL_MUSTLOCK(canvas)) SDL_UnlockSurface(canvas);
    if (sent.empty()) return false;
    if (shadow_) {
        SDL_Surface* window = SDL_GetWindowSurface(window_);
        for (SDL_Rect area : sent) {
            SDL_Rect to = area;
            if (window) SDL_BlitSurface(shadow_, &area, window, &to);
        }
    }
    SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size()));
    ++counts_.presents;
    counts_.lastPresentMicros = ElapsedMicros();
    counts_.presentMicros += counts_.lastPresentMicros - startMicros;
    // Where drawing is slow, fewer frames leave the program its time.
    const std::uint64_t doneMs = counts_.lastPresentMicros / 1000;
    nextPresentMs_ = startMs + std::max(kFrameMs, 3 * (doneMs - startMs));
    if (presentObserver_) presentObserver_();
    return true;
}

const FrameBuffer& SdlHost::ScreenPicture(bool blinkOn, bool& fresh) {
    fresh = true;
    if (Mode() != VideoMode::Text) {
        textRendered_ = false;
        return Frame();
    }
    const bool blinkShows = blinkOn != renderedBlinkOn_ && renderedText_.Blinks();
    fresh = !textRendered_ || blinkShows || Screen() != renderedText_;
    if (fresh) {
        RenderTextScreen(Screen(), font_, blinkOn, textFrame_);
        renderedText_ = Screen();
        renderedBlinkOn_ = blinkOn;
        textRendered_ = true;
    }
    return textFrame_;
}

bool SdlHost::RedrawPanel() {
    const int width = PanelWidth();
    if (panelFrame_.Width() != width || panelFrame_.Height() != SidePanel::kHeight) {
        panelFrame_.Resize(width, SidePanel::kHeight);
        drawnPanel_ = nullptr;
    }
    if (drawnPanel_ == GetSidePanel() && !GetSidePanel()->Changed()) return false;
    GetSidePanel()->Draw(panelFrame_);
    drawnPanel_ = GetSidePanel();
    ++counts_.panelDraws;
    return true;
}

void SdlHost::DrawChanges(const FrameBuffer& picture, bool fresh, ShownPicture& shown,
                          std::optional<Placement>& placement, const PixelRect& place, bool nearest, SDL_Surface* canvas,
                          std::vector<SDL_Rect>& sent) {
    if (place.width <= 0 || place.height <= 0) return;
    const bool fits = placement && placement->place == place && placement->x.SourceLength() == picture.Width() &&
                      placement->y.SourceLength() == picture.Height() && placement->nearest == nearest;
    if (!fits) {
        placement.emplace(Placement{place, nearest, AxisScale(picture.Width(), place.width, nearest),
                                    AxisScale(picture.Height(), place.height, nearest)});
        shown.Forget();
    }
    if (!fresh && shown.Valid()) return;
    const int pitch = canvas->pitch / 4;
    std::uint32_t* origin = static_cast<std::uint32_t*>(canvas->pixels) + static_cast<std::ptrdiff_t>(place.y) * pitch + place.x;
    for (const PixelRect& changed : shown.Show(picture)) {
        const auto columns = placement->x.TargetsOf(changed.x, changed.x + changed.width);
        const auto rows = placement->y.TargetsOf(changed.y, changed.y + changed.height);
        const PixelRect area{columns[0], rows[0], columns[1] - columns[0], rows[1] - rows[0]};
        if (area.width <= 0 || area.height <= 0) continue;
        ScaleArea(picture, placement->x, placement->y, area, origin, pitch);
        sent.push_back({place.x + area.x, place.y + area.y, area.width, area.height});
    }
}

SDL_Surface* SdlHost::Canvas() {
    SDL_Surface* window = SDL_GetWindowSurface(window_);
    if (!window) return nullptr;
    if (window->w != canvasWidth_ || window->h != canvasHeight_) {
        canvasWidth_ = window->w;
        canvasHeight_ = window->h;
        windowValid_ = false;
    }
    if (HoldsPackedRgb(*window)) {
        if (shadow_) SDL_FreeSurface(shadow_);
        shadow_ = nullptr;
        return window;
    }
    if (!shadow_ || shadow_->w != window->w || shadow_->h != window->h) {
        if (shadow_) SDL_FreeSurface(shadow_);
        shadow_ = SDL_CreateRGBSurfaceWithFormat(0, window->w, window->h, 32, SDL_PIXELFORMAT_RGB888);
        windowValid_ = false;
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
