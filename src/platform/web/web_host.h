#pragma once
// The machine in a browser tab: the page's canvases show the text or graphics screen and
// the card panel, its keyboard and mouse events arrive through the page, WebAudio plays the
// speaker, and time is real. The program's own blocking loop yields to the browser while
// it sleeps (Asyncify), so the tab stays idle when the program is.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/png.h"
#include "platform/textrender.h"

namespace platform {

class WebHost final : public Host {
public:
    // nullptr with a one-line `error` when the font cannot be read.
    static std::unique_ptr<WebHost> Create(std::string* error);
    ~WebHost() override;

    void Sound(std::uint16_t hz) override;
    void NoSound() override { Sound(0); }

protected:
    std::uint64_t ClockMicros() override;
    void SleepUntil(std::uint64_t micros) override;
    void Pump() override;

private:
    explicit WebHost(ConsoleFont font);

    struct PageEvent;
    void Handle(const PageEvent& event);
    void HandleMouseButton(const PageEvent& event, bool down);
    void HandleMouseMove(const PageEvent& event);
    // A mouse event at a screen canvas pixel; false when it lies outside the screen.
    bool PlaceMouse(InputEvent& event, int x, int y, bool clampToScreen);
    int PanelWidth() const;

    void PresentIfChanged();
    void PresentPanel();
    void PresentScreen();
    bool BlinkOn() const;
    std::uint64_t NextWakeMicros(std::uint64_t until) const;

    ConsoleFont font_;
    RgbImage textImage_;
    std::uint64_t startMicros_ = 0;

    std::uint8_t mouseButtons_ = 0;
    std::uint8_t panelButtons_ = 0;  // held since a press on the panel: its moves are the panel's
    InputEvent lastMove_;

    // What the canvases show, so that only changes are drawn.
    bool shownValid_ = false;
    VideoMode shownMode_ = VideoMode::Text;
    bool shownBlinkOn_ = true;
    TextScreen shownText_;
    std::vector<std::uint8_t> shownPixels_;
    std::array<Rgb, 16> shownPalette_{};
    FrameBuffer panelFrame_;
    std::uint64_t nextPanelLookMicros_ = 0;
    bool panelTouched_ = false;
    int shownPanelWidth_ = -1;
    std::vector<std::uint8_t> shownPanelPixels_;
};

}  // namespace platform
