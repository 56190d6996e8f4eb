// The window host core on a fake window: where the mouse goes, what is drawn and sent when,
// and how long it sleeps, on a clock the test moves.
#include "platform/windowhost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>

namespace platform {
namespace {

// A panel that records what reaches it and says it changed only when told.
class RecordingPanel final : public SidePanel {
public:
    int Width() const override { return 160; }
    bool Changed() const override { return changed; }
    void Draw(FrameBuffer& frame) override {
        frame.Fill(colour);
        changed = false;
        ++draws;
    }
    void MouseDown(int x, int y, std::uint8_t buttons) override { Note("down", x, y, buttons); }
    void MouseWheel(int x, int y, int delta) override { Note("wheel", x, y, static_cast<std::uint8_t>(delta)); }
    void MouseMove(int x, int y, std::uint8_t buttons) override { Note("move", x, y, buttons); }

    bool changed = true;
    std::uint8_t colour = 1;
    int draws = 0;
    std::vector<std::string> heard;

private:
    void Note(const char* what, int x, int y, std::uint8_t value) {
        heard.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                        std::to_string(static_cast<int>(value)));
    }
};

// 1600x960: the 640x480 screen and the 160-pixel panel at exactly twice their size.
class FakeWindow final : public WindowHost {
public:
    explicit FakeWindow(ConsoleFont font) : WindowHost(std::move(font)) {
        pixels_.assign(static_cast<std::size_t>(kWidth * kHeight), 0);
    }

    using WindowHost::MouseButton;
    using WindowHost::MouseMove;
    using WindowHost::MouseWheel;
    using WindowHost::Present;
    using WindowHost::PressKey;
    using WindowHost::SleepUntil;

    void Sound(std::uint16_t) override {}
    void NoSound() override {}

    std::uint32_t Pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y * kWidth + x)]; }
    // An event the window will have at `micros`, handed over at the first wait that reaches it.
    void Arrives(std::uint64_t micros, std::function<void()> event) { arriving_.push_back({micros, std::move(event)}); }

    static constexpr int kWidth = 1600, kHeight = 960;
    std::uint64_t now = 0;
    std::vector<std::uint64_t> waits;      // each wait's wake time
    std::vector<std::vector<PixelRect>> frames;  // what each frame sent
    int polls = 0;                               // times the window's events were asked for

protected:
    std::uint64_t ClockMicros() override { return now; }
    std::optional<DrawingArea> BeginDrawing() override {
        return DrawingArea{pixels_.data(), kWidth, kHeight, kWidth, PixelOrder::Xrgb};
    }
    void EndDrawing(const std::vector<PixelRect>& changed) override {
        if (!changed.empty()) frames.push_back(changed);
    }
    void PointerArea(int& width, int& height) const override {
        width = kWidth;
        height = kHeight;
    }
    bool WaitForWindow(std::uint64_t wake, std::uint64_t) override {
        waits.push_back(wake);
        if (!arriving_.empty() && arriving_.front().micros <= wake) {
            now = std::max(now, arriving_.front().micros);
            return true;
        }
        now = wake;
        return false;
    }
    void TakeWindowEvents() override {
        ++polls;
        while (!arriving_.empty() && arriving_.front().micros <= now) {
            auto event = std::move(arriving_.front().event);
            arriving_.pop_front();
            event();
        }
    }

private:
    struct Arrival {
        std::uint64_t micros;
        std::function<void()> event;
    };
    std::vector<std::uint32_t> pixels_;
    std::deque<Arrival> arriving_;
};

class WindowHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto font = ConsoleFont::Load(ConsoleFont::DefaultFile(16), &error);
        ASSERT_TRUE(font) << error;
        window_.emplace(std::move(*font));
        window_->SetSidePanel(&panel_);
        window_->Present(true);
        window_->frames.clear();
    }

    std::vector<InputEvent> Taken() {
        std::vector<InputEvent> events;
        while (auto event = window_->PollEvent()) events.push_back(*event);
        return events;
    }

    RecordingPanel panel_;
    std::optional<FakeWindow> window_;
};

TEST_F(WindowHostTest, TheMouseGoesToTheScreenOrToThePanelItWasPressedOn) {
    window_->SetMode(VideoMode::Graphics);
    FakeWindow& w = *window_;
    w.MouseButton(100, 100, kMouseLeft, true, 1);    // screen pixel 50,50
    w.MouseButton(1400, 100, kMouseLeft, false, 1);  // released over the panel: still the screen's
    w.MouseButton(1300, 200, kMouseRight, true, 2);  // panel pixel 10,100
    w.MouseMove(1700, -40);                          // dragged past the window's corner
    w.MouseMove(200, 200);                           // and over the screen: still the panel's
    w.MouseButton(200, 200, kMouseRight, false, 1);
    w.MouseWheel(1300, 200, -1);
    w.MouseButton(1300, 200, 0, true, 1);            // a button the mouse driver had not
    EXPECT_EQ(panel_.heard, (std::vector<std::string>{"down 10,100 2", "move 210,-20 2", "move -540,100 2",
                                                       "move -540,100 0", "wheel 10,100 255"}));
    const auto events = Taken();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, InputEvent::Type::MouseDown);
    EXPECT_EQ((std::pair{events[0].x, events[0].y}), (std::pair{50, 50}));
    EXPECT_EQ(events[1].type, InputEvent::Type::MouseUp);
    EXPECT_EQ((std::pair{events[1].x, events[1].y}), (std::pair{639, 50}));  // pulled to the screen's edge
    EXPECT_EQ(events[1].buttons, 0);

    // With the panel hidden its place is nobody's, and a press there is not the program's.
    window_->sidePanelShown = false;
    w.MouseButton(1590, 100, kMouseLeft, true, 1);
    EXPECT_TRUE(Taken().empty());
    EXPECT_EQ(panel_.heard.size(), 5u);
}

TEST_F(WindowHostTest, MovesComeNoFinerThanTheScreenShows) {
    FakeWindow& w = *window_;
    // Text mode: 640x400 in 1280x960, a cell is 16x38.4 window pixels.
    for (const int x : {100, 101, 110, 115, 116, 120}) w.MouseMove(x, 10);
    EXPECT_EQ(Taken().size(), 2u);  // cells 6 and 7
    window_->SetMode(VideoMode::Graphics);
    for (const int x : {200, 201, 202, 203}) w.MouseMove(x, 10);
    EXPECT_EQ(Taken().size(), 2u);  // pixels 100 and 101
    w.MouseButton(203, 10, kMouseLeft, true, 1);
    w.MouseMove(203, 10);  // the same pixel with a button held is a drag's start
    const auto events = Taken();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].type, InputEvent::Type::MouseMove);
    EXPECT_EQ(events[1].buttons, kMouseLeft);
}

TEST_F(WindowHostTest, ThePanelIsDrawnOnlyWhenItChangedAndOnlyChangesAreSent) {
    FakeWindow& w = *window_;
    const int drawn = panel_.draws;
    for (int frame = 0; frame < 5; ++frame) {
        w.now += 20'000;
        EXPECT_FALSE(w.Present(false));
    }
    EXPECT_EQ(panel_.draws, drawn);
    EXPECT_TRUE(w.frames.empty());

    // Drawn again the same, it is drawn but nothing is sent.
    panel_.changed = true;
    w.now += 20'000;
    EXPECT_FALSE(w.Present(false));
    EXPECT_EQ(panel_.draws, drawn + 1);

    // A new colour is sent where the panel is, at the screen's scale, in the palette's colour.
    panel_.changed = true;
    panel_.colour = 4;
    w.now += 20'000;
    EXPECT_TRUE(w.Present(false));
    EXPECT_EQ(w.frames, (std::vector<std::vector<PixelRect>>{{{1280, 0, 320, 960}}}));
    EXPECT_EQ(w.Pixel(1300, 500), 0xFFAA0000u);
    EXPECT_EQ(w.Pixel(1279, 500), 0xFF000000u);  // the screen's black text background
}

TEST_F(WindowHostTest, ASleepWakesToBlinkAndToShowAChangeButOtherwiseSleepsThrough) {
    FakeWindow& w = *window_;
    w.Screen().cursorVisible = false;
    w.Present(true);
    w.frames.clear();
    w.SleepUntil(1'000'000);
    EXPECT_EQ(w.waits, (std::vector<std::uint64_t>{1'000'000}));
    EXPECT_TRUE(w.frames.empty());

    // A change made just after a frame is shown when the next frame is due.
    w.Screen().At(0, 0) = {static_cast<std::uint8_t>('A'), 0x1E};
    w.Present(false);
    w.Screen().At(1, 0) = {static_cast<std::uint8_t>('B'), 0x1E};
    w.frames.clear();
    w.waits.clear();
    w.SleepUntil(2'000'000);
    EXPECT_EQ(w.waits, (std::vector<std::uint64_t>{1'016'000, 2'000'000}));
    EXPECT_EQ(w.frames, (std::vector<std::vector<PixelRect>>{{{16, 0, 16, 38}}}));

    // The cursor blinks: each phase is a wake and one cell sent, 16x38 window pixels.
    w.Screen().cursorVisible = true;
    w.Screen().cursorColumn = 2;
    w.Screen().cursorRow = 0;
    w.Present(false);
    w.frames.clear();
    w.waits.clear();
    w.SleepUntil(2'600'000);
    for (const std::uint64_t blink : {2'250'000, 2'500'000, 2'600'000})
        EXPECT_EQ(std::count(w.waits.begin(), w.waits.end(), blink), 1) << blink;
    ASSERT_EQ(w.frames.size(), 2u);
    for (const auto& frame : w.frames) {
        ASSERT_EQ(frame.size(), 1u);
        EXPECT_EQ(frame[0].x, 32);
        EXPECT_EQ(frame[0].width, 16);
        EXPECT_LE(frame[0].height, 40);
    }
}

// A measurement's 2 ms settle delays come two to a point: the window is asked for its
// events once a delay, not again as it ends.
TEST_F(WindowHostTest, AShortDelayAsksTheWindowForEventsOnce) {
    FakeWindow& w = *window_;
    w.now = 1'000'000;
    for (int delay = 0; delay < 10; ++delay) w.Delay(2);
    EXPECT_EQ(w.polls, 10);
    EXPECT_EQ(w.now, 1'020'000u);
}

TEST_F(WindowHostTest, OnlyInputArrivingDuringASleepEndsIt) {
    FakeWindow& w = *window_;
    w.PressKey(kbEnter, 0);  // queued before: the program keeps it for later
    w.Arrives(300'000, [&] { w.MouseMove(5000, 5000); });  // off the screen: no input
    w.Arrives(400'000, [&] { w.PressKey(kbEsc, 0); });
    w.SleepUntil(1'000'000);
    EXPECT_EQ(w.now, 400'000u);
    const auto events = Taken();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].keyCode, kbEsc);
}

}  // namespace
}  // namespace platform
