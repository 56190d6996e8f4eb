#pragma once
// The real machine: one SDL window showing the text or the graphics screen, the keyboard
// and mouse as the BIOS and the mouse driver gave them, the speaker, and real time. The
// window is presented from inside the platform calls, so the program never presents. The
// pictures are scaled here and only their changed parts are sent to the display, which
// keeps a machine without a graphics driver idle while little changes.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/png.h"
#include "platform/sdl/scaler.h"
#include "platform/sdl/screen_layout.h"
#include "platform/sdl/shownpicture.h"
#include "platform/sdl/tone.h"
#include "platform/textrender.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;
struct SDL_MouseButtonEvent;
struct SDL_MouseMotionEvent;
struct SDL_Rect;

namespace platform {

class SdlHost final : public Host {
public:
    // Opens the window; nullptr with a one-line `error` when there is no display or no font.
    static std::unique_ptr<SdlHost> Create(std::string* error);
    ~SdlHost() override;

    void Sound(std::uint16_t hz) override { tone_.Play(hz); }
    void NoSound() override { tone_.Play(0); }

    // Draws the whole window anew and shows it, whether changed or not (benchmarks, tests).
    void PresentNow();
    // Draws the screen and returns the window's pixels (screenshots, smoke tests).
    RgbImage ReadWindow();
    SDL_Window* Window() const { return window_; }

    // What the window has done so far, for tests and benchmarks.
    struct Counts {
        std::uint64_t presents = 0;      // frames shown
        std::uint64_t panelDraws = 0;    // side panel drawn anew
        std::uint64_t wholeFrames = 0;    // frames drawn anew whole (opened, resized, uncovered)
        std::uint64_t screenUploads = 0;  // other frames that sent changed parts of the screen
        std::uint64_t panelUploads = 0;   // other frames that sent changed parts of the panel
        std::uint64_t lastPresentMicros = 0;
        std::uint64_t presentMicros = 0;  // spent drawing and sending frames
        std::uint64_t lateMicros = 0;     // short sleeps ended past their time, summed
    };
    const Counts& Counted() const { return counts_; }
    // Called after each frame shown (benchmarks).
    void SetPresentObserver(std::function<void()> observer) { presentObserver_ = std::move(observer); }

protected:
    std::uint64_t ClockMicros() override;
    void SleepUntil(std::uint64_t micros) override;
    void Pump() override;

private:
    // Scaling of one picture to its place in the window, kept while sizes stay.
    struct Placement {
        PixelRect place;
        bool nearest;
        AxisScale x, y;
    };

    SdlHost(SDL_Window* window, ConsoleFont font);

    void Handle(const SDL_Event& event);
    void HandleMouseButton(const SDL_MouseButtonEvent& button, bool down);
    void HandleMouseMotion(const SDL_MouseMotionEvent& motion);
    // A mouse event at a window pixel; false when it lies outside the emulated screen.
    bool PlaceMouse(InputEvent& event, int windowX, int windowY, bool clampToScreen);
    void PushInput(const InputEvent& event);
    std::optional<ImagePoint> PanelPointAt(int windowX, int windowY) const;
    // The same point in panel pixels when it lies beyond the panel too, for its drags.
    ImagePoint PanelPointNear(int windowX, int windowY) const;
    void ToggleFullScreen();

    void PresentIfDue();
    // Sends what differs from the window's picture to the display; false when nothing did.
    bool Present(bool whole);
    // The screen as colour indices: the text screen drawn when it changed, or the
    // framebuffer; `fresh` is false when it is the same picture as last time.
    const FrameBuffer& ScreenPicture(bool blinkOn, bool& fresh);
    // Draws the panel into `panelFrame_` when it changed since its last drawing; true then.
    bool RedrawPanel();
    // Scales the parts of `picture` that differ from `shown` into their place on the canvas
    // and lists them in `sent`; a picture that is not `fresh` is not even compared.
    void DrawChanges(const FrameBuffer& picture, bool fresh, ShownPicture& shown, std::optional<Placement>& placement,
                     const PixelRect& place, bool nearest, SDL_Surface* canvas, std::vector<SDL_Rect>& sent);
    // Where drawing goes: the window's own pixels, or a copy in their layout when the
    // window's pixel format is another.
    SDL_Surface* Canvas();
    std::uint64_t NextWakeMicros(std::uint64_t until) const;
    void SleepPrecisely(std::uint64_t until);
    // The side panel's width while one is shown, else 0.
    int PanelWidth() const;
    void FitWindowToPanel(int panelWidth);
    std::uint64_t ElapsedMicros() const;

    SDL_Window* window_;
    SDL_Surface* shadow_ = nullptr;
    ConsoleFont font_;
    SquareTone tone_;
    std::uint64_t startNanos_ = 0;
    std::uint64_t wakesLateMicros_ = 100;  // how late a short sleep has woken lately

    // Input state.
    std::uint8_t mouseButtons_ = 0;
    std::uint8_t panelButtons_ = 0;  // held since a press on the panel: its moves are the panel's
    InputEvent lastMove_;
    std::uint64_t pushes_ = 0;
    bool keyGaveCode_ = false;  // the text of a key already delivered as a code is not typed again
    bool answerInput_ = false;  // input arrived: its answer is shown as soon as the program waits

    // What the window shows, to draw and send only what changed.
    bool windowValid_ = false;  // false: the whole window is drawn anew
    struct { int x = 0, y = 0; } windowedPosition_;  // before the window last filled the screen
    std::uint64_t placeBackUntilMicros_ = 0;  // a move before then is the way back from full screen
    int canvasWidth_ = 0, canvasHeight_ = 0;
    FrameBuffer textFrame_;
    bool textRendered_ = false;
    TextScreen renderedText_;
    bool renderedBlinkOn_ = true;
    ShownPicture shownScreen_, shownPanel_;
    std::optional<Placement> screenPlacement_, panelPlacement_;
    FrameBuffer panelFrame_;
    const SidePanel* drawnPanel_ = nullptr;  // whose last drawing panelFrame_ holds
    int shownPanelWidth_ = 0;
    std::uint64_t nextPresentMs_ = 0;
    Counts counts_;
    std::function<void()> presentObserver_;
};

}  // namespace platform
