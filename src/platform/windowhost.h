#pragma once
// What every window host does the same way, whatever the window system: the mouse routed
// to the emulated screen or to the panel beside it (a drag begun on the panel stays the
// panel's), moves no finer than the screen can show, blinking, the pictures scaled to the
// window and only their changed parts drawn and sent, the panel drawn only when it changed,
// and sleeping until the next thing to show. A backend (the SDL window, the page's canvas)
// only supplies pixels to draw into, its clock and wait, and translates its own events.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/host.h"
#include "platform/scaler.h"
#include "platform/screen_layout.h"
#include "platform/shownpicture.h"
#include "platform/textrender.h"

namespace platform {

class WindowHost : public Host {
public:
    // What the window has done so far, for tests and benchmarks.
    struct Counts {
        std::uint64_t presents = 0;       // frames shown
        std::uint64_t panelDraws = 0;     // side panel drawn anew
        std::uint64_t wholeFrames = 0;    // frames drawn anew whole (opened, resized, uncovered)
        std::uint64_t screenUploads = 0;  // other frames that sent changed parts of the screen
        std::uint64_t panelUploads = 0;   // other frames that sent changed parts of the panel
        std::uint64_t lastPresentMicros = 0;
        std::uint64_t presentMicros = 0;  // spent drawing and sending frames
        std::uint64_t lateMicros = 0;     // short sleeps ended past their time, summed (backends)
    };
    const Counts& Counted() const { return counts_; }
    // Called after each frame shown (benchmarks).
    void SetPresentObserver(std::function<void()> observer) { presentObserver_ = std::move(observer); }
    // Draws the whole window anew and shows it, whether changed or not.
    void PresentNow() { Present(true); }
    // Where the last frame put the emulated screen, in drawing area pixels.
    PixelRect ScreenPlace() const { return screenPlacement_ ? screenPlacement_->place : PixelRect{}; }

protected:
    explicit WindowHost(ConsoleFont font);

    // The pixels a frame is drawn into, `pitch` pixels a row, in the backend's channel order.
    struct DrawingArea {
        std::uint32_t* pixels = nullptr;
        int width = 0, height = 0, pitch = 0;
        PixelOrder order = PixelOrder::Xrgb;
    };
    // ---- the backend
    // The area to draw the next frame into; nullopt when there is none now.
    virtual std::optional<DrawingArea> BeginDrawing() = 0;
    // Shows the parts of the drawing area listed (none: nothing changed) and ends drawing.
    virtual void EndDrawing(const std::vector<PixelRect>& changed) = 0;
    // The window's size in the units its mouse positions come in.
    virtual void PointerArea(int& width, int& height) const = 0;
    // Waits until `wake` or until window events arrive; true when some may have. `deadline`
    // is when the whole sleep ends (a backend may wait a short one out more exactly).
    virtual bool WaitForWindow(std::uint64_t wake, std::uint64_t deadline) = 0;
    // Hands the window's pending events to the input calls below.
    virtual void TakeWindowEvents() = 0;
    // The panel's width is now `panelWidth` (0: none shown); the window may resize.
    virtual void PanelWidthChanged(int /*panelWidth*/) {}

    // ---- input, from the backend's events; positions in PointerArea units
    void PressKey(KeyCode code, std::uint8_t shift) { PushInput(InputEvent::Key(code, shift)); }
    void RequestClose() { PushInput(InputEvent::QuitRequest()); }
    void MouseButton(int x, int y, std::uint8_t button, bool down, int clicks);
    void MouseMove(int x, int y);
    void MouseWheel(int x, int y, int steps);
    // A key the host answered itself (the panel key, full screen): shown as soon as it can.
    void AnswerSoon() { answerInput_ = true; }
    void TogglePanel() {
        sidePanelShown = !sidePanelShown;
        AnswerSoon();
    }
    // The window lost what it showed (resized, uncovered): the next frame is drawn whole.
    void WindowLost() { windowValid_ = false; }

    void SleepUntil(std::uint64_t micros) override;
    void Pump() override;
    // Shows what changed since the last frame (all of it when `whole`); false when nothing did.
    bool Present(bool whole);
    Counts& MutableCounts() { return counts_; }

private:
    // Scaling of one picture to its place in the window, kept while sizes stay.
    struct Placement {
        PixelRect place;
        bool nearest;
        AxisScale x, y;
    };

    void PushInput(const InputEvent& event);
    ScreenLayout PointerLayout() const;
    // A mouse event at a window point; false when it lies outside the emulated screen.
    bool PlaceMouse(InputEvent& event, int x, int y, bool clampToScreen) const;
    // The same point in panel pixels when it lies beyond the panel too, for its drags.
    ImagePoint PanelPointNear(int x, int y) const;
    int PanelWidth() const;
    // Shows a frame when the last one is `lateMs` more than a frame's time ago.
    void PresentIfDue(std::uint64_t lateMs);
    std::uint64_t NextWakeMicros(std::uint64_t until);
    // Whether the next frame would show anything new, at a glance (blinking aside).
    bool SomethingToShow() const;
    // The screen as colour indices: the text screen drawn when it changed, or the
    // framebuffer; `fresh` is false when it is the same picture as last time.
    FrameBuffer& ScreenPicture(bool blinkOn, bool& fresh);
    // Draws the panel into `panelFrame_` when it changed since its last drawing; true then.
    bool RedrawPanel();
    // Scales the parts of `picture` that differ from `shown` into their place and lists them
    // in `sent`; a picture that is not `fresh` is not even compared.
    void DrawChanges(FrameBuffer& picture, bool fresh, ShownPicture& shown, std::optional<Placement>& placement,
                     const PixelRect& place, bool nearest, const DrawingArea& area, std::vector<PixelRect>& sent);

    ConsoleFont font_;

    // Input state.
    std::uint8_t mouseButtons_ = 0;
    std::uint8_t panelButtons_ = 0;  // held since a press on the panel: its moves are the panel's
    InputEvent lastMove_;
    std::uint64_t pushes_ = 0;
    bool answerInput_ = false;  // input arrived: its answer is shown as soon as the program waits

    // What the window shows, to draw and send only what changed.
    bool windowValid_ = false;  // false: the whole window is drawn anew
    int areaWidth_ = 0, areaHeight_ = 0;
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
