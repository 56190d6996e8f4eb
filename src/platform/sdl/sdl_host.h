#pragma once
// The real machine: one SDL window showing the text or the graphics screen, the keyboard
// and mouse as the BIOS and the mouse driver gave them, the speaker, and real time. The
// window is presented from inside the platform calls, so the program never presents. The
// window host core scales the pictures and draws only their changed parts; this sends
// those to the display, which keeps a machine without a graphics driver idle while little
// changes.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/png.h"
#include "platform/sdl/tone.h"
#include "platform/windowhost.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace platform {

class SdlHost final : public WindowHost {
public:
    // Opens the window; nullptr with a one-line `error` when there is no display or no font.
    static std::unique_ptr<SdlHost> Create(std::string* error);
    ~SdlHost() override;

    void Sound(std::uint16_t hz) override { tone_.Play(hz); }
    void NoSound() override { tone_.Play(0); }

    // Draws the screen and returns the window's pixels (screenshots, smoke tests).
    RgbImage ReadWindow();
    SDL_Window* Window() const { return window_; }

protected:
    std::uint64_t ClockMicros() override;
    std::optional<DrawingArea> BeginDrawing() override;
    void EndDrawing(const std::vector<PixelRect>& changed) override;
    void PointerArea(int& width, int& height) const override;
    bool WaitForWindow(std::uint64_t wake, std::uint64_t deadline) override;
    void TakeWindowEvents() override;
    void PanelWidthChanged(int panelWidth) override;

private:
    SdlHost(SDL_Window* window, ConsoleFont font);

    void Handle(const SDL_Event& event);
    void ToggleFullScreen();
    // Where drawing goes: the window's own pixels, or a copy in their layout when the
    // window's pixel format is another.
    SDL_Surface* Canvas();
    void SleepPrecisely(std::uint64_t until);
    std::uint64_t ElapsedMicros() const;

    SDL_Window* window_;
    SDL_Surface* shadow_ = nullptr;
    SDL_Surface* drawing_ = nullptr;  // locked between BeginDrawing and EndDrawing
    SquareTone tone_;
    std::uint64_t startNanos_ = 0;
    std::uint64_t wakesLateMicros_ = 100;  // how late a short sleep has woken lately
    bool keyGaveCode_ = false;  // the text of a key already delivered as a code is not typed again
    struct { int x = 0, y = 0; } windowedPosition_;  // before the window last filled the screen
    std::uint64_t placeBackUntilMicros_ = 0;  // a move before then is the way back from full screen
};

}  // namespace platform
