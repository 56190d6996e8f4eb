#include "platform/windowhost.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr std::uint64_t kFrameMs = 16;   // present at most about 60 times a second
constexpr std::uint64_t kBlinkMs = 250;  // on and off phases of blinking text and cursor
constexpr int kTextWidth = TextScreen::kColumns * 8;

}  // namespace

WindowHost::WindowHost(ConsoleFont font) : font_(std::move(font)) {}

// ---- input

void WindowHost::PushInput(const InputEvent& event) {
    Push(event);
    ++pushes_;
    answerInput_ = true;
}

// Frames are shown while the program sleeps, where they cost it no time; one that falls
// due while it is busy is shown here only when a frame late, for a program that seldom sleeps.
void WindowHost::Pump() {
    TakeWindowEvents();
    PresentIfDue(kFrameMs);
}

int WindowHost::PanelWidth() const {
    const SidePanel* panel = GetSidePanel();
    return panel && sidePanelShown ? std::max(panel->Width(), 0) : 0;
}

ScreenLayout WindowHost::PointerLayout() const {
    int width = 0, height = 0;
    PointerArea(width, height);
    return ScreenLayout(width, height, PanelWidth());
}

bool WindowHost::PlaceMouse(InputEvent& event, int x, int y, bool clampToScreen) const {
    const ScreenLayout layout = PointerLayout();
    // In text mode the 640x400 picture is what fills the screen, so rows are 16 lines high.
    const bool text = Mode() == VideoMode::Text;
    const int imageWidth = text ? kTextWidth : Frame().Width();
    const int imageHeight = text ? TextScreen::kRows * 16 : Frame().Height();
    auto point = layout.ToImage(x, y, imageWidth, imageHeight);
    if (!point && !clampToScreen) return false;
    const ImagePoint at = point ? *point : layout.ToImageClamped(x, y, imageWidth, imageHeight);
    event.x = at.x;
    event.y = at.y;
    event.column = at.x * TextScreen::kColumns / imageWidth;
    event.row = at.y * TextScreen::kRows / imageHeight;
    return true;
}

ImagePoint WindowHost::PanelPointNear(int x, int y) const {
    const PixelRect panel = PointerLayout().Panel();
    if (panel.width <= 0 || panel.height <= 0) return {};
    const auto scaled = [](int offset, int units, int pixels) {
        return static_cast<int>(std::floor(static_cast<double>(offset) * units / pixels));
    };
    return {scaled(x - panel.x, PanelWidth(), panel.width), scaled(y - panel.y, SidePanel::kHeight, panel.height)};
}

void WindowHost::MouseButton(int x, int y, std::uint8_t button, bool down, int clicks) {
    if (!button) return;
    if (down) {
        if (PanelWidth()) {
            if (auto onPanel = PointerLayout().ToPanel(x, y)) {
                panelButtons_ = static_cast<std::uint8_t>(panelButtons_ | button);
                GetSidePanel()->MouseDown(onPanel->x, onPanel->y, button);
                return;
            }
        }
    } else if (panelButtons_ & button) {
        panelButtons_ = static_cast<std::uint8_t>(panelButtons_ & ~button);
        if (PanelWidth()) {
            const ImagePoint at = PanelPointNear(x, y);
            GetSidePanel()->MouseMove(at.x, at.y, panelButtons_);
        }
        return;
    }
    // A press outside the screen is not the program's; the release of one it saw always
    // is, wherever it happens, or its drag would never end.
    if (!down && !(mouseButtons_ & button)) return;
    InputEvent event;
    event.type = down ? InputEvent::Type::MouseDown : InputEvent::Type::MouseUp;
    if (!PlaceMouse(event, x, y, !down)) return;
    mouseButtons_ = down ? static_cast<std::uint8_t>(mouseButtons_ | button) : static_cast<std::uint8_t>(mouseButtons_ & ~button);
    event.buttons = mouseButtons_;
    event.doubleClick = down && clicks >= 2;
    PushInput(event);
}

void WindowHost::MouseMove(int x, int y) {
    // A drag that began on the panel stays the panel's wherever the mouse goes; the panel
    // may have been hidden meanwhile.
    if (panelButtons_ && !PanelWidth()) panelButtons_ = 0;
    if (panelButtons_) {
        const ImagePoint at = PanelPointNear(x, y);
        GetSidePanel()->MouseMove(at.x, at.y, panelButtons_);
        return;
    }
    InputEvent event;
    event.type = InputEvent::Type::MouseMove;
    event.buttons = mouseButtons_;
    if (!PlaceMouse(event, x, y, mouseButtons_ != 0)) return;
    // The text screen has nothing finer than a cell to move over.
    const bool moved = Mode() == VideoMode::Text ? (event.column != lastMove_.column || event.row != lastMove_.row)
                                                 : (event.x != lastMove_.x || event.y != lastMove_.y);
    if (!moved && event.buttons == lastMove_.buttons) return;
    lastMove_ = event;
    PushInput(event);
}

void WindowHost::MouseWheel(int x, int y, int steps) {
    if (steps == 0) return;
    InputEvent wheel;
    wheel.type = InputEvent::Type::MouseWheel;
    wheel.wheel = steps > 0 ? 1 : -1;
    if (PanelWidth()) {
        if (auto onPanel = PointerLayout().ToPanel(x, y)) {
            GetSidePanel()->MouseWheel(onPanel->x, onPanel->y, wheel.wheel);
            return;
        }
    }
    if (PlaceMouse(wheel, x, y, false)) PushInput(wheel);
}

// ---- time

std::uint64_t WindowHost::NextWakeMicros(std::uint64_t until) {
    const std::uint64_t nowMs = ClockMicros() / 1000;
    std::uint64_t wake = until;
    // A change made just after the last present waits for the next frame.
    if (nowMs < nextPresentMs_ && SomethingToShow()) wake = std::min(wake, nextPresentMs_ * 1000);
    if (Mode() == VideoMode::Text && textRendered_ && renderedText_.Blinks())
        wake = std::min(wake, (nowMs / kBlinkMs + 1) * kBlinkMs * 1000);
    return wake;
}

void WindowHost::SleepUntil(std::uint64_t micros) {
    // The program has done what the input asked and waits: show it now, not a frame later.
    if (answerInput_) {
        answerInput_ = false;
        Present(false);
    }
    // The caller has just pumped; this takes events again only when some may have arrived,
    // and only input that arrives meanwhile ends the sleep early: a key queued before, which
    // a run keeps for its next row, would otherwise end every sleep at once.
    for (;;) {
        if (ClockMicros() >= micros) return;
        PresentIfDue(0);
        const std::uint64_t pushesBefore = pushes_;
        if (WaitForWindow(NextWakeMicros(micros), micros)) {
            TakeWindowEvents();
            if (pushes_ != pushesBefore) return;
        }
    }
}

// ---- presenting

bool WindowHost::SomethingToShow() const {
    if (!windowValid_ || PanelWidth() != shownPanelWidth_) return true;
    const SidePanel* panel = GetSidePanel();
    if (PanelWidth() && (drawnPanel_ != panel || panel->Changed())) return true;
    if (Mode() == VideoMode::Text) return !textRendered_ || !(Screen() == renderedText_);
    return textRendered_ || shownScreen_.MayDiffer(Frame());
}

void WindowHost::PresentIfDue(std::uint64_t lateMs) {
    if (ClockMicros() / 1000 < nextPresentMs_ + lateMs) return;
    Present(false);
}

bool WindowHost::Present(bool whole) {
    const std::uint64_t startMicros = ClockMicros();
    const std::uint64_t startMs = startMicros / 1000;
    const bool blinkOn = (startMs / kBlinkMs) % 2 == 0;
    if (PanelWidth() != shownPanelWidth_) {
        shownPanelWidth_ = PanelWidth();
        PanelWidthChanged(shownPanelWidth_);
        windowValid_ = false;
    }
    const std::optional<DrawingArea> area = BeginDrawing();
    if (!area) return false;
    if (area->width != areaWidth_ || area->height != areaHeight_) {
        areaWidth_ = area->width;
        areaHeight_ = area->height;
        windowValid_ = false;
    }
    std::vector<PixelRect> sent;
    const bool wholeFrame = whole || !windowValid_;
    if (wholeFrame) {
        ++counts_.wholeFrames;
        for (int y = 0; y < area->height; ++y)
            std::fill_n(area->pixels + static_cast<std::ptrdiff_t>(y) * area->pitch, area->width, kOpaqueBlack);
        shownScreen_.Forget();
        shownPanel_.Forget();
        sent.push_back({0, 0, area->width, area->height});
        windowValid_ = true;
    }
    const ScreenLayout layout(area->width, area->height, PanelWidth());
    const bool nearest = layout.WholeScale() > 0;
    bool fresh = true;
    FrameBuffer& screen = ScreenPicture(blinkOn, fresh);
    const std::size_t before = sent.size();
    DrawChanges(screen, fresh, shownScreen_, screenPlacement_, layout.Screen(), nearest, *area, sent);
    if (sent.size() > before && !wholeFrame) ++counts_.screenUploads;
    if (PanelWidth()) {
        const bool drawn = RedrawPanel();
        const std::size_t screenSent = sent.size();
        DrawChanges(panelFrame_, drawn, shownPanel_, panelPlacement_, layout.Panel(), nearest, *area, sent);
        if (sent.size() > screenSent && !wholeFrame) ++counts_.panelUploads;
    }
    EndDrawing(sent);
    if (sent.empty()) return false;
    ++counts_.presents;
    counts_.lastPresentMicros = ClockMicros();
    counts_.presentMicros += counts_.lastPresentMicros - startMicros;
    // Where drawing is slow, fewer frames leave the program its time.
    const std::uint64_t doneMs = counts_.lastPresentMicros / 1000;
    nextPresentMs_ = startMs + std::max(kFrameMs, 3 * (doneMs - startMs));
    if (presentObserver_) presentObserver_();
    return true;
}

FrameBuffer& WindowHost::ScreenPicture(bool blinkOn, bool& fresh) {
    fresh = true;
    if (Mode() != VideoMode::Text) {
        textRendered_ = false;
        return Frame();
    }
    const bool blinkShows = blinkOn != renderedBlinkOn_ && renderedText_.Blinks();
    fresh = !textRendered_ || blinkShows || Screen() != renderedText_;
    if (fresh) {
        if (textRendered_) RenderTextChanges(Screen(), blinkOn, renderedText_, renderedBlinkOn_, font_, textFrame_);
        else RenderTextScreen(Screen(), font_, blinkOn, textFrame_);
        renderedText_ = Screen();
        renderedBlinkOn_ = blinkOn;
        textRendered_ = true;
    }
    return textFrame_;
}

bool WindowHost::RedrawPanel() {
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

void WindowHost::DrawChanges(FrameBuffer& picture, bool fresh, ShownPicture& shown, std::optional<Placement>& placement,
                             const PixelRect& place, bool nearest, const DrawingArea& area, std::vector<PixelRect>& sent) {
    if (place.width <= 0 || place.height <= 0) return;
    const bool fits = placement && placement->place == place && placement->x.SourceLength() == picture.Width() &&
                      placement->y.SourceLength() == picture.Height() && placement->nearest == nearest;
    if (!fits) {
        placement.emplace(Placement{place, nearest, AxisScale(picture.Width(), place.width, nearest),
                                    AxisScale(picture.Height(), place.height, nearest)});
        shown.Forget();
    }
    if (!fresh && shown.Valid()) return;
    std::uint32_t* origin = area.pixels + static_cast<std::ptrdiff_t>(place.y) * area.pitch + place.x;
    for (const PixelRect& changed : shown.Show(picture)) {
        const auto columns = placement->x.TargetsOf(changed.x, changed.x + changed.width);
        const auto rows = placement->y.TargetsOf(changed.y, changed.y + changed.height);
        const PixelRect scaled{columns[0], rows[0], columns[1] - columns[0], rows[1] - rows[0]};
        if (scaled.width <= 0 || scaled.height <= 0) continue;
        ScaleArea(picture, placement->x, placement->y, scaled, origin, area.pitch, area.order);
        sent.push_back({place.x + scaled.x, place.y + scaled.y, scaled.width, scaled.height});
    }
}

}  // namespace platform
