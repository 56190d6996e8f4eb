#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/cp852.h"
#include "platform/icon.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/screen_layout.h"

namespace platform {
namespace {

constexpr std::uint64_t kFrameMs = 16;   // present at most about 60 times a second
constexpr std::uint64_t kBlinkMs = 250;  // on and off phases of blinking text and cursor
constexpr int kTextWidth = TextScreen::kColumns * 8;

std::uint64_t SteadyNanos() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

bool SameText(const TextScreen& a, const TextScreen& b) {
    if (a.cursorColumn != b.cursorColumn || a.cursorRow != b.cursorRow || a.cursorVisible != b.cursorVisible ||
        a.cursorShape != b.cursorShape)
        return false;
    for (int row = 0; row < TextScreen::kRows; ++row)
        for (int column = 0; column < TextScreen::kColumns; ++column)
            if (!(a.At(column, row) == b.At(column, row))) return false;
    return true;
}

// Whether the blink phase changes the picture: a visible cursor or a blinking cell.
bool SomethingBlinks(const TextScreen& screen) {
    if (screen.cursorVisible) return true;
    for (int row = 0; row < TextScreen::kRows; ++row)
        for (int column = 0; column < TextScreen::kColumns; ++column)
            if (screen.At(column, row).attr & 0x80) return true;
    return false;
}

Uint32 Argb(const Rgb& colour) { return 0xFF000000u | Uint32{colour.r} << 16 | Uint32{colour.g} << 8 | colour.b; }

// Copies colour indices through their palette into a streaming texture of the frame's
// size, making the texture anew when the size changed.
void Upload(SDL_Renderer* renderer, SDL_Texture*& texture, const FrameBuffer& frame) {
    int width = 0, height = 0;
    if (texture && (SDL_QueryTexture(texture, nullptr, nullptr, &width, &height) != 0 || width != frame.Width() ||
                    height != frame.Height())) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }
    if (!texture)
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame.Width(),
                                    frame.Height());
    void* pixels = nullptr;
    int pitch = 0;
    if (!texture || SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
    std::array<Uint32, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = Argb(frame.palette[i]);
    const std::uint8_t* source = frame.Pixels().data();
    for (int y = 0; y < frame.Height(); ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + y * pitch);
        for (int x = 0; x < frame.Width(); ++x) row[x] = colours[*source++ & 0x0F];
    }
    SDL_UnlockTexture(texture);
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
    // Smooth scaling: 400 text lines do not divide evenly into most window heights.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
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
    SDL_SetWindowMinimumSize(window, 320, 240);
    // No vertical sync: presenting happens inside the program's polls and must not hold
    // them for a refresh; frames are paced by the host itself.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        const std::string why = std::string("cannot draw into the window: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(why);
    }
    std::unique_ptr<SdlHost> host(new SdlHost(window, renderer, std::move(*font)));
    host->textTexture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kTextWidth,
                                           TextScreen::kRows * host->font_.Height());
    if (!host->textTexture_) return fail(std::string("cannot draw into the window: ") + SDL_GetError());
    SDL_StartTextInput();
    host->PresentNow();
    return host;
}

SdlHost::SdlHost(SDL_Window* window, SDL_Renderer* renderer, ConsoleFont font)
    : window_(window), renderer_(renderer), font_(std::move(font)), startNanos_(SteadyNanos()) {
    screenClosesWithProgram = true;
}

SdlHost::~SdlHost() {
    tone_.Play(0);
    if (textTexture_) SDL_DestroyTexture(textTexture_);
    if (graphicsTexture_) SDL_DestroyTexture(graphicsTexture_);
    if (panelTexture_) SDL_DestroyTexture(panelTexture_);
    SDL_DestroyRenderer(renderer_);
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
        // Ctrl-F12 shows or hides the card panel; the program never sees it.
        if (event.key.keysym.sym == SDLK_F12 && (event.key.keysym.mod & KMOD_CTRL)) {
            sidePanelShown = !sidePanelShown;
            keyGaveCode_ = true;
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
            shownValid_ = false;
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        shownValid_ = false;
        panelUploaded_ = false;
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
    if (Mode() == VideoMode::Text && SomethingBlinks(shownText_))
        wake = std::min(wake, (nowMs / kBlinkMs + 1) * kBlinkMs * 1000);
    return wake;
}

void SdlHost::SleepUntil(std::uint64_t micros) {
    const std::uint64_t pushesBefore = pushes_;
    for (;;) {
        Pump();
        if (pushes_ != pushesBefore) return;
        const std::uint64_t now = ElapsedMicros();
        if (now >= micros) return;
        const std::uint64_t waitMicros = NextWakeMicros(micros) - now;
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::max<std::uint64_t>((waitMicros + 999) / 1000, 1)));
    }
}

// ---- presenting

int SdlHost::PanelWidth() const {
    const SidePanel* panel = GetSidePanel();
    return panel && sidePanelShown ? std::max(panel->Width(), 0) : 0;
}

bool SdlHost::RedrawPanel() {
    const int width = PanelWidth();
    if (width != shownPanelWidth_) {
        FitWindowToPanel(width);
        shownPanelWidth_ = width;
        shownValid_ = false;
    }
    if (!width) {
        if (panelFrame_.Width() != 0) panelFrame_.Resize(0, 0);
        drawnPanel_ = nullptr;
        return false;
    }
    if (panelFrame_.Width() != width || panelFrame_.Height() != SidePanel::kHeight) {
        panelFrame_.Resize(width, SidePanel::kHeight);
        drawnPanel_ = nullptr;
    }
    if (drawnPanel_ == GetSidePanel() && !GetSidePanel()->Changed()) return false;
    GetSidePanel()->Draw(panelFrame_);
    drawnPanel_ = GetSidePanel();
    panelUploaded_ = false;
    ++counts_.panelDraws;
    return panelFrame_.Pixels() != shownPanelPixels_;
}

// The window keeps its height and grows or shrinks by the panel, within the desktop.
void SdlHost::FitWindowToPanel(int panelWidth) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    int wanted = static_cast<int>(std::int64_t{height} * (640 + panelWidth) / 480);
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
    const std::uint64_t nowMs = ElapsedMicros() / 1000;
    if (nowMs < nextPresentMs_) return;
    const bool blinkOn = (nowMs / kBlinkMs) % 2 == 0;
    const bool panelChanged = RedrawPanel();
    if (shownValid_ && !panelChanged && !ChangedSinceShown(blinkOn)) return;
    Draw(blinkOn);
    SDL_RenderPresent(renderer_);
    Remember(blinkOn);
    ++counts_.presents;
    counts_.lastPresentMicros = ElapsedMicros();
    // Where drawing is slow (no graphics card), fewer frames leave the program its time.
    const std::uint64_t doneMs = ElapsedMicros() / 1000;
    nextPresentMs_ = nowMs + std::max(kFrameMs, 3 * (doneMs - nowMs));
}

void SdlHost::PresentNow() {
    const bool blinkOn = (ElapsedMicros() / 1000 / kBlinkMs) % 2 == 0;
    RedrawPanel();
    Draw(blinkOn);
    SDL_RenderPresent(renderer_);
    Remember(blinkOn);
}

bool SdlHost::ChangedSinceShown(bool blinkOn) {
    if (Mode() != shownMode_) return true;
    if (Mode() == VideoMode::Text)
        return !SameText(Screen(), shownText_) || (blinkOn != shownBlinkOn_ && SomethingBlinks(shownText_));
    const FrameBuffer& frame = Frame();
    return frame.palette != shownPalette_ || frame.Pixels() != shownPixels_;
}

void SdlHost::Remember(bool blinkOn) {
    shownValid_ = true;
    shownPanelPixels_ = panelFrame_.Pixels();
    shownMode_ = Mode();
    shownBlinkOn_ = blinkOn;
    if (Mode() == VideoMode::Text) {
        shownText_ = Screen();
    } else {
        shownPixels_ = Frame().Pixels();
        shownPalette_ = Frame().palette;
    }
}

void SdlHost::Draw(bool blinkOn) {
    SDL_Texture* texture = nullptr;
    if (Mode() == VideoMode::Text) {
        RenderTextScreen(Screen(), font_, blinkOn, textImage_);
        texture = textTexture_;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
            for (int y = 0; y < textImage_.height; ++y) {
                auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + y * pitch);
                const Rgb* source = &textImage_.pixels[static_cast<std::size_t>(y * textImage_.width)];
                for (int x = 0; x < textImage_.width; ++x) row[x] = Argb(source[x]);
            }
            SDL_UnlockTexture(texture);
        }
    } else {
        Upload(renderer_, graphicsTexture_, Frame());
        texture = graphicsTexture_;
    }
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const ScreenLayout layout(width, height, PanelWidth());
    auto copy = [&](SDL_Texture* source, const PixelRect& area) {
        const SDL_Rect target{area.x, area.y, area.width, area.height};
        if (source && area.width > 0) SDL_RenderCopy(renderer_, source, nullptr, &target);
    };
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    copy(texture, layout.Screen());
    if (PanelWidth()) {
        if (!panelUploaded_) {
            Upload(renderer_, panelTexture_, panelFrame_);
            panelUploaded_ = true;
            ++counts_.uploads;
        }
        copy(panelTexture_, layout.Panel());
    }
}

RgbImage SdlHost::ReadWindow() {
    const bool blinkOn = (ElapsedMicros() / 1000 / kBlinkMs) % 2 == 0;
    RedrawPanel();
    Draw(blinkOn);
    RgbImage image;
    SDL_GetRendererOutputSize(renderer_, &image.width, &image.height);
    std::vector<Uint32> argb(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), image.width * 4) != 0) {
        image = {};
    } else {
        image.pixels.reserve(argb.size());
        for (Uint32 pixel : argb)
            image.pixels.push_back({static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                                    static_cast<std::uint8_t>(pixel)});
    }
    SDL_RenderPresent(renderer_);
    Remember(blinkOn);
    return image;
}

}  // namespace platform
