// The real window under a display (Xvfb in CTest): what it shows and what it delivers.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <tuple>

#include "platform/cp852.h"
#include "platform/screen_layout.h"
#include "platform/sdl/sdl_host.h"
#include "support/window_sync.h"

// Last: Xlib's macros would clash with the names above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace platform {
namespace {

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
        std::string error;
        host_ = SdlHost::Create(&error);
        ASSERT_TRUE(host_) << error;
        SetHost(host_.get());
        SetWindowSize(1280, 960);
    }
    void TearDown() override { SetHost(nullptr); }

    void SetWindowSize(int width, int height) {
        EXPECT_TRUE(testing_support::ResizeWindow(*host_, width, height)) << width << "x" << height;
    }

    // Lets the host run until the window shows a new frame by itself.
    void WaitForPresent() { EXPECT_TRUE(testing_support::WaitForPresent(*host_)) << "no frame shown"; }

    // What the window was asked to do (a size for the panel, full screen) is done, and the
    // display's news of it (drawn anew whole) is taken and shown.
    void Settle() {
        host_->PresentNow();
        testing_support::SyncWithDisplay(*host_);
        host_->PresentNow();
    }

    // The colour at the middle of a text cell or a graphics pixel block, in the window.
    Rgb AtImagePoint(const RgbImage& shot, double imageX, double imageY, int imageWidth, int imageHeight) const {
        const PixelRect screen = ScreenLayout(shot.width, shot.height).Screen();
        const int x = screen.x + static_cast<int>(imageX * screen.width / imageWidth);
        const int y = screen.y + static_cast<int>(imageY * screen.height / imageHeight);
        return shot.pixels[static_cast<std::size_t>(y * shot.width + x)];
    }
    Rgb AtCell(const RgbImage& shot, int column, int row) const { return AtImagePoint(shot, column * 8 + 4, row * 16 + 8, 640, 400); }

    void Save(const RgbImage& shot, const std::string& name) {
        const std::string path = std::string(DRONVIK_SHOT_DIR) + "/" + name;
        EXPECT_EQ(WritePng(path, shot), "") << path;
    }

    std::vector<InputEvent> Drain() {
        std::vector<InputEvent> events;
        while (auto event = host_->PollEvent()) events.push_back(*event);
        return events;
    }

    static void PushSdl(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    static void PushKey(SDL_Keycode key, Uint16 mod) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        PushSdl(event);
    }
    static void PushText(const char* utf8) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
        PushSdl(event);
    }
    static void PushMotion(int x, int y) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        PushSdl(event);
    }
    static void PushButton(Uint32 type, int x, int y, Uint8 clicks = 1) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        event.button.clicks = clicks;
        PushSdl(event);
    }

    std::unique_ptr<SdlHost> host_;
};

// Needs no display: the font is looked for before any window opens.
TEST(WindowWithoutFont, IsRefusedWithOneLine) {
    setenv("DRONVIK_FONT", "/nonexistent/font.psf.gz", 1);
    std::string error;
    EXPECT_FALSE(SdlHost::Create(&error));
    unsetenv("DRONVIK_FONT");
    EXPECT_NE(error.find("/nonexistent/font.psf.gz"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

void WriteText(TextScreen& screen, int column, int row, std::string_view text, std::uint8_t attr) {
    for (char c : text) screen.At(column++, row) = {static_cast<std::uint8_t>(c), attr};
}

TEST_F(Window, ShowsTheTextScreenInItsColours) {
    TextScreen& screen = host_->Screen();
    screen.Clear({' ', 0x17});
    for (int column = 1; column < 79; ++column) {
        screen.At(column, 0) = {0xCD, 0x1F};
        screen.At(column, 24) = {0xCD, 0x1F};
    }
    for (int row = 1; row < 24; ++row) {
        screen.At(0, row) = {0xBA, 0x1F};
        screen.At(79, row) = {0xBA, 0x1F};
    }
    screen.At(0, 0) = {0xC9, 0x1F};
    screen.At(79, 0) = {0xBB, 0x1F};
    screen.At(0, 24) = {0xC8, 0x1F};
    screen.At(79, 24) = {0xBC, 0x1F};
    WriteText(screen, 36, 12, "Dronvik"_cp, 0x1E);
    WriteText(screen, 30, 14, " Čas ukaza: Vhod "_cp, 0x70);
    for (int column = 2; column < 6; ++column)
        for (int row = 3; row < 6; ++row) screen.At(column, row) = {0xDB, 0x0C};
    WriteText(screen, 70, 20, "    ", 0x40);
    WaitForPresent();
    const RgbImage shot = host_->ReadWindow();
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 960);
    Save(shot, "window_text.png");

    EXPECT_EQ(AtCell(shot, 3, 4), kDefaultPalette[12]);   // full blocks, light red
    EXPECT_EQ(AtCell(shot, 71, 20), kDefaultPalette[4]);  // red background
    EXPECT_EQ(AtCell(shot, 50, 8), kDefaultPalette[1]);   // blue desktop
    // "Dronvik" puts yellow pixels in its cells, nowhere else in row 12.
    int yellow = 0;
    for (int y = 12 * 960 / 25; y < 13 * 960 / 25; ++y)
        for (int x = 0; x < shot.width; ++x) yellow += shot.pixels[static_cast<std::size_t>(y * shot.width + x)] == kDefaultPalette[14];
    EXPECT_GT(yellow, 100);
    EXPECT_EQ(AtCell(shot, 36, 11), kDefaultPalette[1]);
}

TEST_F(Window, LetterboxesAWideWindowAndMapsTheMouseThroughIt) {
    SetWindowSize(1000, 600);  // the screen fills x 100..899
    host_->Screen().Clear({' ', 0x70});
    host_->PresentNow();
    const RgbImage shot = host_->ReadWindow();
    ASSERT_EQ(shot.width, 1000);
    EXPECT_EQ(shot.pixels[static_cast<std::size_t>(300 * 1000 + 50)], kDefaultPalette[0]);
    EXPECT_EQ(shot.pixels[static_cast<std::size_t>(300 * 1000 + 950)], kDefaultPalette[0]);
    EXPECT_EQ(shot.pixels[static_cast<std::size_t>(300 * 1000 + 500)], kDefaultPalette[7]);
    Drain();

    PushButton(SDL_MOUSEBUTTONDOWN, 50, 300);              // in the bar: not on the screen
    PushButton(SDL_MOUSEBUTTONDOWN, 100 + 10 * 10, 12 * 24 + 5, 2);  // cell (10,12), double click
    PushButton(SDL_MOUSEBUTTONUP, 990, 590);               // released beside the screen
    const auto events = Drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, InputEvent::Type::MouseDown);
    EXPECT_EQ(events[0].column, 10);
    EXPECT_EQ(events[0].row, 12);
    EXPECT_EQ(events[0].buttons, kMouseLeft);
    EXPECT_TRUE(events[0].doubleClick);
    EXPECT_EQ(events[1].type, InputEvent::Type::MouseUp);  // kept, at the nearest edge
    EXPECT_EQ(events[1].column, 79);
    EXPECT_EQ(events[1].row, 24);
    EXPECT_EQ(events[1].buttons, 0);
}

TEST_F(Window, DragMovesArriveOncePerCellAndFollowBeyondTheScreen) {
    Drain();  // 1280x960: a cell is 16x38.4 window pixels
    PushMotion(2000, 10);   // outside, no button: nothing
    PushMotion(17, 40);     // cell (1,1)
    PushMotion(30, 70);     // still (1,1)
    PushButton(SDL_MOUSEBUTTONDOWN, 30, 70);
    PushMotion(50, 70);     // cell (3,1), dragging
    PushMotion(2000, 70);   // dragged beyond the window: the last column
    PushButton(SDL_MOUSEBUTTONUP, 2000, 70);
    std::vector<std::tuple<InputEvent::Type, int, int, int>> seen;
    for (const InputEvent& e : Drain()) seen.emplace_back(e.type, e.column, e.row, e.buttons);
    using T = InputEvent::Type;
    const std::vector<std::tuple<InputEvent::Type, int, int, int>> expected = {
        {T::MouseMove, 1, 1, 0},          {T::MouseDown, 1, 1, kMouseLeft}, {T::MouseMove, 3, 1, kMouseLeft},
        {T::MouseMove, 79, 1, kMouseLeft}, {T::MouseUp, 79, 1, 0},
    };
    EXPECT_EQ(seen, expected);
}

// A panel of one colour that records what the mouse did on it.
class FakePanel final : public SidePanel {
public:
    int Width() const override { return 160; }
    bool Changed() const override { return shownColour != colour; }
    void Draw(FrameBuffer& frame) override {
        frame.Fill(colour);
        shownColour = colour;
    }
    void MouseDown(int x, int y, std::uint8_t buttons) override { clicks.push_back({x, y, buttons}); }
    void MouseWheel(int x, int y, int delta) override { wheels.push_back({x, y, delta}); }

    std::uint8_t colour = 4;
    int shownColour = -1;
    std::vector<std::tuple<int, int, int>> clicks, wheels;
};

TEST_F(Window, ShowsTheSidePanelBesideTheScreenAndGivesItItsClicks) {
    FakePanel panel;
    host_->SetSidePanel(&panel);
    host_->Screen().Clear({' ', 0x10});
    Settle();  // the window grows by the panel: 1600x960, screen 1280 wide
    RgbImage shot = host_->ReadWindow();
    ASSERT_EQ(shot.width, 1600);
    ASSERT_EQ(shot.height, 960);
    auto at = [&](int x, int y) { return shot.pixels[static_cast<std::size_t>(y * shot.width + x)]; };
    EXPECT_EQ(at(640, 480), kDefaultPalette[1]);
    EXPECT_EQ(at(1500, 480), kDefaultPalette[4]);

    // The panel redraws itself: a change shows without the program touching its screens.
    panel.colour = 14;
    WaitForPresent();
    shot = host_->ReadWindow();
    EXPECT_EQ(at(1500, 480), kDefaultPalette[14]);
    Save(shot, "window_panel.png");

    Drain();
    PushButton(SDL_MOUSEBUTTONDOWN, 1280 + 20, 100);  // panel pixel (10, 50)
    PushButton(SDL_MOUSEBUTTONUP, 1280 + 20, 100);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    wheel.wheel.mouseX = 1599;
    wheel.wheel.mouseY = 959;
    PushSdl(wheel);
    EXPECT_TRUE(Drain().empty());  // the program never sees them
    EXPECT_EQ(panel.clicks, (std::vector<std::tuple<int, int, int>>{{10, 50, kMouseLeft}}));
    EXPECT_EQ(panel.wheels, (std::vector<std::tuple<int, int, int>>{{159, 479, -1}}));

    host_->sidePanelShown = false;
    Settle();
    EXPECT_EQ(host_->ReadWindow().width, 1280);  // and shrinks back
    host_->SetSidePanel(nullptr);
}

TEST_F(Window, DrawsAndUploadsThePanelOnlyWhenItChanged) {
    FakePanel panel;
    host_->SetSidePanel(&panel);
    host_->Screen().Clear({' ', 0x10});
    Settle();
    SetWindowSize(1600, 960);  // the size the panel asked for
    Settle();
    const SdlHost::Counts first = host_->Counted();
    host_->Delay(300);  // nothing changes: the panel is neither drawn nor uploaded
    EXPECT_EQ(host_->Counted().panelDraws, first.panelDraws);
    EXPECT_EQ(host_->Counted().panelUploads, first.panelUploads);

    host_->Screen().At(5, 5) = {'A', 0x1F};  // the screen changes, the panel does not
    WaitForPresent();
    EXPECT_EQ(host_->Counted().panelDraws, first.panelDraws);
    EXPECT_EQ(host_->Counted().panelUploads, first.panelUploads);

    panel.colour = 14;
    WaitForPresent();
    EXPECT_EQ(host_->Counted().panelDraws, first.panelDraws + 1);
    const RgbImage shot = host_->ReadWindow();
    EXPECT_EQ(shot.pixels[static_cast<std::size_t>(480 * shot.width + 1500)], kDefaultPalette[14]);
    host_->SetSidePanel(nullptr);
}

// At twice the native size every window pixel is a palette colour: text (whose 400 lines
// fill 960), graphics and the panel; a size between keeps the mixed pixels to single rows
// and columns where two source pixels meet.
TEST_F(Window, IsSharpAtWholeMultiplesAndMixesOnlyEdgesBetween) {
    FakePanel panel;
    host_->SetSidePanel(&panel);
    const auto offPalette = [](const RgbImage& shot) {
        int off = 0;
        for (const Rgb& pixel : shot.pixels)
            off += std::find(kDefaultPalette.begin(), kDefaultPalette.end(), pixel) == kDefaultPalette.end();
        return off;
    };
    TextScreen& screen = host_->Screen();
    screen.Clear({0xB0, 0x71});  // the desktop's hatching
    WriteText(screen, 10, 10, "Programska tabela"_cp, 0x20);
    FrameBuffer& frame = host_->Frame();
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x) frame.Set(x, y, static_cast<std::uint8_t>((x + y) % 2 ? 14 : 1));

    SetWindowSize(1600, 960);
    for (const VideoMode mode : {VideoMode::Text, VideoMode::Graphics}) {
        host_->SetMode(mode);
        const RgbImage shot = host_->ReadWindow();
        ASSERT_EQ(shot.width, 1600);
        EXPECT_EQ(offPalette(shot), 0) << (mode == VideoMode::Text ? "text" : "graphics");
    }
    Save(host_->ReadWindow(), "window_sharp_2x.png");

    host_->SetSidePanel(nullptr);
    SetWindowSize(1200, 900);  // 1.875 times: a source pixel is nearly two window pixels
    const RgbImage shot = host_->ReadWindow();
    int mixedInARow = 0, longest = 0;
    for (int x = 0; x < shot.width; ++x) {
        const Rgb pixel = shot.pixels[static_cast<std::size_t>(300 * shot.width + x)];
        const bool mixed = std::find(kDefaultPalette.begin(), kDefaultPalette.end(), pixel) == kDefaultPalette.end();
        mixedInARow = mixed ? mixedInARow + 1 : 0;
        longest = std::max(longest, mixedInARow);
    }
    EXPECT_GT(offPalette(shot), 0);
    EXPECT_EQ(longest, 1) << "never two mixed pixels side by side in a hatching of single pixels";
}

// A move that only the window manager makes, which SDL learns of from the display.
void MoveAsTheWindowManager(SDL_Window* window, int x, int y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info)) << SDL_GetError();
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XMoveWindow(display, info.info.x11.window, x, y);
    XSync(display, False);
    XCloseDisplay(display);
}

// Alt-Enter fills the screen and brings the window back where it was; the program never
// sees it.
TEST_F(Window, AltEnterTogglesFullScreen) {
    Drain();
    int x = 0, y = 0, backX = 0, backY = 0;
    SDL_GetWindowPosition(host_->Window(), &x, &y);
    PushKey(SDLK_RETURN, KMOD_LALT);
    Settle();
    EXPECT_TRUE(SDL_GetWindowFlags(host_->Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    PushKey(SDLK_RETURN, KMOD_LALT);
    Settle();
    EXPECT_FALSE(SDL_GetWindowFlags(host_->Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    for (const InputEvent& event : Drain()) EXPECT_NE(event.type, InputEvent::Type::Key);
    SDL_GetWindowPosition(host_->Window(), &backX, &backY);
    EXPECT_EQ(backX, x);
    EXPECT_EQ(backY, y);
    // Some window managers restore it a title bar lower (SDL before 2.30 gives them the
    // inside's corner for the frame's): that move is taken back.
    PushKey(SDLK_RETURN, KMOD_LALT);
    Settle();
    PushKey(SDLK_RETURN, KMOD_LALT);
    Settle();
    MoveAsTheWindowManager(host_->Window(), x, y + 38);
    backY = y + 38;
    for (int tries = 0; tries < 20 && !(backX == x && backY == y); ++tries) {
        Settle();
        SDL_GetWindowPosition(host_->Window(), &backX, &backY);
    }
    EXPECT_EQ(backX, x);
    EXPECT_EQ(backY, y) << "the window stayed where the window manager put it";
}

TEST_F(Window, ShowsTheFramebufferThroughItsPalette) {
    host_->SetMode(VideoMode::Graphics);
    FrameBuffer& frame = host_->Frame();
    frame.Fill(1);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            frame.Set(x, y, 14);
            frame.Set(639 - x, 479 - y, 2);
        }
    frame.palette[2] = {0x12, 0x34, 0x56};
    WaitForPresent();
    const RgbImage shot = host_->ReadWindow();
    Save(shot, "window_graphics.png");
    EXPECT_EQ(AtImagePoint(shot, 50, 50, 640, 480), kDefaultPalette[14]);
    EXPECT_EQ(AtImagePoint(shot, 589, 429, 640, 480), (Rgb{0x12, 0x34, 0x56}));
    EXPECT_EQ(AtImagePoint(shot, 320, 240, 640, 480), kDefaultPalette[1]);

    // Graphics-mode clicks give the pixel of the 640x480 screen.
    Drain();
    PushButton(SDL_MOUSEBUTTONDOWN, 200, 300);
    const auto events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].x, 100);
    EXPECT_EQ(events[0].y, 150);
}

TEST_F(Window, EveryKeyArrivesOnceWhetherAsCodeOrAsText) {
    Drain();
    PushKey(SDLK_x, KMOD_LALT);
    PushText("x");  // some systems type the letter of an Alt key too
    PushKey(SDLK_a, KMOD_NONE);
    PushText("a");
    PushKey(SDLK_KP_MINUS, KMOD_NUM);
    PushText("-");
    PushKey(SDLK_c, KMOD_NONE);
    PushText("č€");  // the euro sign is not in the code page
    PushKey(SDLK_LEFT, KMOD_LSHIFT);
    std::vector<std::pair<KeyCode, std::uint8_t>> keys;
    for (const InputEvent& event : Drain())
        if (event.type == InputEvent::Type::Key) keys.emplace_back(event.keyCode, event.shiftState);
    const auto cWithCaron = static_cast<KeyCode>(static_cast<std::uint8_t>("č"_cp[0]));
    const std::vector<std::pair<KeyCode, std::uint8_t>> expected = {
        {kbAltX, kbAltShift},
        {0x1E61, 0},
        {kbGrayMinus, 0},
        {cWithCaron, 0},
        {kbLeft, kbLeftShift},
    };
    EXPECT_EQ(keys, expected);
}

TEST_F(Window, ClosingTheWindowAsksToQuit) {
    EXPECT_TRUE(host_->screenClosesWithProgram) << "a last message waits for a key in the window";
    Drain();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    PushSdl(quit);
    EXPECT_EQ(host_->ReadKey(), kbEsc);  // a waiting ReadKey answers Esc and leaves the Quit
    const auto event = host_->PollEvent();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, InputEvent::Type::Quit);
}

TEST_F(Window, WaitingWakesOnInputAndTheSpeakerNeverFails) {
    host_->Sound(440);
    std::thread typist([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PushText("q");
    });
    const std::uint32_t before = host_->NowMs();
    host_->WaitForEvent(20000);
    typist.join();
    host_->NoSound();
    EXPECT_LT(host_->NowMs() - before, 10000u);
    ASSERT_TRUE(host_->KeyPressed());
    EXPECT_EQ(host_->ReadKey(), 0x1071);
}

}  // namespace
}  // namespace platform
