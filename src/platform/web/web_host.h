#pragma once
// The machine in a browser tab: the window host core draws into a picture of the page's
// canvas in device pixels and the page shows its changed parts; keyboard and mouse events
// arrive through the page, WebAudio plays the speaker, and time is real. The program's own
// blocking loop yields to the browser while it sleeps (Asyncify), so the tab stays idle
// when the program is.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/windowhost.h"

namespace platform {

class WebHost final : public WindowHost {
public:
    // nullptr with a one-line `error` when the font cannot be read.
    static std::unique_ptr<WebHost> Create(std::string* error);
    ~WebHost() override;

    void Sound(std::uint16_t hz) override;
    void NoSound() override { Sound(0); }

protected:
    std::uint64_t ClockMicros() override;
    std::optional<DrawingArea> BeginDrawing() override;
    void EndDrawing(const std::vector<PixelRect>& changed) override;
    void PointerArea(int& width, int& height) const override;
    bool WaitForWindow(std::uint64_t wake, std::uint64_t deadline) override;
    void TakeWindowEvents() override;

private:
    explicit WebHost(ConsoleFont font);

    struct PageEvent;
    void Handle(const PageEvent& event);

    std::uint64_t startMicros_ = 0;
    int width_ = 0, height_ = 0;        // the canvas's size in device pixels
    std::vector<std::uint32_t> pixels_;  // its picture, RGBA bytes
};

}  // namespace platform
