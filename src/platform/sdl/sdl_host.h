#pragma once
// The real machine: one SDL window showing the text or the graphics screen, the keyboard
// and mouse as the BIOS and the mouse driver gave them, the speaker, and real time. The
// window is presented from inside the platform calls, so the program never presents.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/png.h"
#include "platform/sdl/screen_layout.h"
#include "platform/sdl/tone.h"
#include "platform/textrender.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;
struct SDL_MouseButtonEvent;
struct SDL_MouseMotionEvent;

namespace platform {

class SdlHost final : public Host {
public:
    // Opens the window; nullptr with a one-line `error` when there is no display or no font.
    static std::unique_ptr<SdlHost> Create(std::string* error);
    ~SdlHost() override;

    void Sound(std::uint16_t hz) override { tone_.Play(hz); }
    void NoSound() override { tone_.Play(0); }

    // Draws what the screen shows now, whether changed or not (benchmarks, tests).
    void PresentNow();
    // Draws the screen and returns the window's pixels (screenshots, smoke tests).
    RgbImage ReadWindow();
    SDL_Window* Window() const { return window_; }

    // What the window has done so far, for tests and benchmarks.
    struct Counts {
        std::uint64_t presents = 0;    // frames shown
        std::uint64_t panelDraws = 0;  // side panel drawn anew
        std::uint64_t uploads = 0;     // pictures copied towards the window
        std::uint64_t lastPresentMicros = 0;
    };
    const Counts& Counted() const { return counts_; }

protected:
    std::uint64_t ClockMicros() override;
    void SleepUntil(std::uint64_t micros) override;
    void Pump() override;

private:
    SdlHost(SDL_Window* window, SDL_Renderer* renderer, ConsoleFont font);

    void Handle(const SDL_Event& event);
    void HandleMouseButton(const SDL_MouseButtonEvent& button, bool down);
    void HandleMouseMotion(const SDL_MouseMotionEvent& motion);
    // A mouse event at a window pixel; false when it lies outside the emulated screen.
    bool PlaceMouse(InputEvent& event, int windowX, int windowY, bool clampToScreen);
    void PushInput(const InputEvent& event);
    std::optional<ImagePoint> PanelPointAt(int windowX, int windowY) const;
    // The same point in panel pixels when it lies beyond the panel too, for its drags.
    ImagePoint PanelPointNear(int windowX, int windowY) const;

    void PresentIfDue();
    bool ChangedSinceShown(bool blinkOn);
    void Draw(bool blinkOn);
    void Remember(bool blinkOn);
    std::uint64_t NextWakeMicros(std::uint64_t until) const;
    // The side panel's width while one is shown, else 0.
    int PanelWidth() const;
    // Draws the panel into `panelFrame_`; true when that differs from what is shown.
    bool RedrawPanel();
    void FitWindowToPanel(int panelWidth);
    std::uint64_t ElapsedMicros() const;

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SDL_Texture* textTexture_ = nullptr;
    SDL_Texture* graphicsTexture_ = nullptr;
    SDL_Texture* panelTexture_ = nullptr;
    FrameBuffer panelFrame_;
    ConsoleFont font_;
    RgbImage textImage_;
    SquareTone tone_;
    std::uint64_t startNanos_ = 0;

    // Input state.
    std::uint8_t mouseButtons_ = 0;
    std::uint8_t panelButtons_ = 0;  // held since a press on the panel: its moves are the panel's
    InputEvent lastMove_;
    std::uint64_t pushes_ = 0;
    bool keyGaveCode_ = false;  // the text of a key already delivered as a code is not typed again

    // What the window shows, to present only when something changed.
    bool shownValid_ = false;
    VideoMode shownMode_ = VideoMode::Text;
    bool shownBlinkOn_ = true;
    TextScreen shownText_;
    std::vector<std::uint8_t> shownPixels_;
    std::array<Rgb, 16> shownPalette_{};
    int shownPanelWidth_ = 0;
    std::vector<std::uint8_t> shownPanelPixels_;
    std::uint64_t nextPresentMs_ = 0;
    const SidePanel* drawnPanel_ = nullptr;  // whose last drawing panelFrame_ holds
    bool panelUploaded_ = false;             // and whether panelTexture_ holds it too
    Counts counts_;
};

}  // namespace platform
