// The card panel in the real window under a display (Xvfb in CTest): beside the screen at
// every window size, legible, and dragged with the mouse.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cardpanel/cardpanel.h"
#include "cardpanel/layout.h"
#include "platform/screen_layout.h"
#include "platform/sdl/sdl_host.h"
#include "support/window_sync.h"

namespace cardpanel {
namespace {

using platform::PixelRect;
using platform::Rgb;
using platform::RgbImage;

// The high four bits are the background colour, here 4, so the test can compare the screen's last
// column with palette entry 4.
constexpr std::uint8_t kScreenAttr = 0x40;  // blank cells on red
constexpr int kTitleHeight = 13;            // the panel's title band

// Shared edges count as inside: a panel that ends exactly at the window's right edge, x + width ==
// 1280 in a window 1280 wide, passes.
bool Inside(const PixelRect& inner, const PixelRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// The comparisons are strict, so rectangles that only touch do not overlap. The panel starts at
// the very column where the screen ends, and that has to pass.
bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Takes light shades as well as pure white, so the count of lettering does not hang on exact
// palette values after scaling.
bool NearlyWhite(const Rgb& colour) { return colour.r >= 0xC0 && colour.g >= 0xC0 && colour.b >= 0xC0; }

// Opens a real SDL window with the panel attached for each test. Members are destroyed in reverse
// order, so panel_ goes before host_; TearDown therefore has to detach the panel while it still
// exists. card_ stands before panel_ because the panel is built on it.
class PanelWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
        std::string error;
        host_ = platform::SdlHost::Create(&error);
        ASSERT_TRUE(host_) << error;
        platform::SetHost(host_.get());
        host_->SetSidePanel(&panel_);
        host_->Screen().Clear({' ', kScreenAttr});
        host_->PresentNow();  // the window grows by the panel once, here
        testing_support::SyncWithDisplay(*host_);
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp, when there is no host to detach
        // from.
        if (!host_) return;
        host_->SetSidePanel(nullptr);
        platform::SetHost(nullptr);
    }

    void SetWindowSize(int width, int height) {
        EXPECT_TRUE(testing_support::ResizeWindow(*host_, width, height)) << width << "x" << height;
    }

    // Built from the size the window really has, not the one asked for, with the panel's native
    // width as the third value.
    platform::ScreenLayout Layout() const {
        int width = 0, height = 0;
        SDL_GetWindowSize(host_->Window(), &width, &height);
        return {width, height, panel_.Width()};
    }

    void Save(const RgbImage& shot, const std::string& name) {
        const std::string path = std::string(DRONVIK_SHOT_DIR) + "/" + name;
        EXPECT_EQ(platform::WritePng(path, shot), "") << path;
    }

    // A failed ASSERT here returns only from this helper, and the calling test carries on with its
    // next step.
    static void PushSdl(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    static void PushButton(Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        event.button.clicks = 1;
        PushSdl(event);
    }
    // `state` is the mask of buttons held: SDL_BUTTON_LMASK makes the motion part of a drag, 0 a
    // plain move.
    static void PushMotion(int x, int y, Uint32 state) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        event.motion.state = state;
        PushSdl(event);
    }
    // Empties the queue as it counts, so it serves both to discard old events and to check what
    // reached the program.
    int EventsForTheProgram() {
        int count = 0;
        while (host_->PollEvent()) ++count;
        return count;
    }

    std::unique_ptr<platform::SdlHost> host_;
    cardsim::SimulatedCard card_;
    CardPanel panel_{card_};
};

TEST_F(PanelWindow, StandsBesideTheScreenWithItsTitleAtEverySize) {
    platform::FrameBuffer drawn;
    drawn.Resize(panel_.Width(), platform::SidePanel::kHeight);
    panel_.Draw(drawn);
    // Counted on an unscaled drawing, as the measure for the lettering expected in the window at
    // each size.
    int titleWhite = 0;
    for (int y = 0; y < kTitleHeight; ++y)
        for (int x = 0; x < drawn.Width(); ++x) titleWhite += drawn.At(x, y) == 15;

    struct Size {
        int width, height;
    };
    // The window is never smaller than the screen and the panel at their native size.
    for (const Size size : {Size{900, 500}, Size{1280, 720}, Size{1920, 1080}}) {
        const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
        SetWindowSize(size.width, size.height);
        const RgbImage shot = host_->ReadWindow();
        ASSERT_EQ(shot.width, size.width) << name;
        ASSERT_EQ(shot.height, size.height) << name;
        Save(shot, "panel_window_" + name + ".png");
        const auto at = [&](int x, int y) { return shot.pixels[static_cast<std::size_t>(y * shot.width + x)]; };

        const platform::ScreenLayout layout = Layout();
        const PixelRect screen = layout.Screen(), panel = layout.Panel(), window{0, 0, size.width, size.height};
        EXPECT_FALSE(Overlap(screen, panel)) << name;
        EXPECT_TRUE(Inside(screen, window) && Inside(panel, window)) << name;
        EXPECT_EQ(panel.x, screen.x + screen.width) << name;
        EXPECT_EQ(panel.height, screen.height) << name;
        // Panel height over 480 is the scale in both directions; two pixels are left for rounding.
        EXPECT_NEAR(panel.width, panel_.Width() * panel.height / 480.0, 2) << name << ": the screen's scale";

        // The screen's colour up to its last column, the panel's black margin from its first.
        const int middle = screen.y + screen.height / 2;
        EXPECT_EQ(at(screen.x + screen.width - 1, middle), platform::kDefaultPalette[4]) << name;
        EXPECT_EQ(at(panel.x, middle), platform::kDefaultPalette[0]) << name;

        // The title band: blue, with about as much white lettering as the panel drew.
        const int bandHeight = kTitleHeight * panel.height / 480;
        // For a panel 720 high the band is 13 * 720 / 480 = 19 rows, the half row being cut off.
        int white = 0, blue = 0;
        for (int y = panel.y; y < panel.y + bandHeight; ++y)
            for (int x = panel.x; x < panel.x + panel.width; ++x) {
                white += NearlyWhite(at(x, y));
                blue += at(x, y) == platform::kDefaultPalette[1];
            }
        // Area grows with the square of the scale: at 1.5 the title should have 2.25 times the
        // white pixels, and half of that is enough to pass.
        const double scale = static_cast<double>(panel.height) / 480;
        EXPECT_GT(white, titleWhite * scale * scale / 2) << name;
        EXPECT_GT(blue, panel.width * bandHeight / 2) << name;
    }
}

TEST_F(PanelWindow, TheSliderFollowsADragBeyondThePanelAndTheProgramSeesNone) {
    SetWindowSize(1280, 720);
    const PixelRect panel = Layout().Panel();
    // Turns a point in the panel's own coordinates into window coordinates, because pushed mouse
    // events carry the latter.
    const auto window = [&](int panelX, int panelY) {
        return std::pair{panel.x + panelX * panel.width / panel_.Width(), panel.y + panelY * panel.height / 480};
    };
    const Rect track = AdcSlider();
    // Discards what opening and resizing the window queued; otherwise the counts below would
    // include it.
    EventsForTheProgram();

    const auto [startX, startY] = window(track.Centre().x, track.Centre().y);
    PushButton(SDL_MOUSEBUTTONDOWN, startX, startY);
    host_->EventPending();
    // The track spans 0 to 12 V, so its centre is 6 V. The tolerance covers the rounding to whole
    // pixels on the way to the window and back.
    EXPECT_NEAR(card_.AnalogVolts(), 6.0, 0.05);
    const auto [quarterX, quarterY] = window(track.left + track.width / 4, 0);  // off the track upwards
    PushMotion(quarterX, quarterY, SDL_BUTTON_LMASK);
    host_->EventPending();
    EXPECT_NEAR(card_.AnalogVolts(), 3.0, 0.05);
    // Past either end of the track the value is held at the limit, hence the much tighter
    // tolerance here and at 12 V.
    PushMotion(-500, startY, SDL_BUTTON_LMASK);  // over the screen and past the window's left edge
    host_->EventPending();
    EXPECT_NEAR(card_.AnalogVolts(), 0.0, 1e-9);
    PushMotion(5000, startY, SDL_BUTTON_LMASK);
    PushButton(SDL_MOUSEBUTTONUP, 5000, startY);
    // PollEvent has to work through the last motion and the release to return none, so the voltage
    // checked next already reflects them.
    EXPECT_EQ(EventsForTheProgram(), 0);
    EXPECT_NEAR(card_.AnalogVolts(), 12.0, 1e-9);

    // Let go, the mouse is the program's again and the slider stays.
    PushMotion(100, 100, 0);
    // Exactly one event, the motion just pushed: the release ended the drag, and no earlier event
    // was held back for later.
    EXPECT_EQ(EventsForTheProgram(), 1);
    EXPECT_NEAR(card_.AnalogVolts(), 12.0, 1e-9);
}

}  // namespace
}  // namespace cardpanel
