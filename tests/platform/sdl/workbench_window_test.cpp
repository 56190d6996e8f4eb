// The whole workbench in the real window (Xvfb in CTest), driven by SDL events as the
// keyboard and the window manager give them. Each case runs the workbench in a child
// process of its own, which reports the card's state once the workbench has ended.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/app.h"
#include "app/cardsetup.h"
#include "app/firststart.h"
#include "cardpanel/cardpanel.h"
#include "cardsim/simulatedcard.h"
#include "platform/dos.h"
#include "platform/sdl/sdl_host.h"
#include "support/sdl_keyboard.h"
#include "tables/tabletext.h"

// Last: Xlib's macros would clash with the names above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::Join;
using testing_support::Key;
using testing_support::Push;
using testing_support::Typed;

const Key kEnter{SDLK_RETURN}, kF1{SDLK_F1}, kF2{SDLK_F2}, kF8{SDLK_F8}, kAltF3{SDLK_F3, KMOD_LALT},
    kAltM{SDLK_m, KMOD_LALT}, kAltX{SDLK_x, KMOD_LALT};

// The window manager's close request, as the close button sends it.
void CloseByWindowManager(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = info.info.x11.window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, info.info.x11.window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
}

// What the window showed, as the host's present observer sees it on the workbench's thread,
// for the driver's thread to wait on.
struct Shown {
    platform::TextScreen text;
    platform::VideoMode mode = platform::VideoMode::Text;
    unsigned outputs = 0, relays = 0;  // the card's at that frame

    bool Shows(std::string_view ascii) const {
        for (int row = 0; row < platform::TextScreen::kRows; ++row) {
            std::string line;
            for (int column = 0; column < platform::TextScreen::kColumns; ++column)
                line.push_back(static_cast<char>(text.At(column, row).ch));
            if (line.find(ascii) != std::string::npos) return true;
        }
        return false;
    }
};

class ShownFrames {
public:
    void Show(const Shown& frame) {
        {
            std::lock_guard lock(mutex_);
            last_ = frame;
        }
        changed_.notify_all();
    }
    // The workbench has ended: no frame is coming.
    void End() {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
    }
    Shown Last() {
        std::lock_guard lock(mutex_);
        return last_;
    }
    // Waits until a frame shown holds `wanted`; false when the workbench ends first or,
    // stuck, shows no such frame for a long time (then it says what it waited for).
    bool WaitFor(const char* what, const std::function<bool(const Shown&)>& wanted) {
        std::unique_lock lock(mutex_);
        const bool seen = changed_.wait_for(lock, std::chrono::seconds(25), [&] { return ended_ || wanted(last_); });
        if (!seen) std::fprintf(stderr, "the window never showed %s\n", what);
        return seen && !ended_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    Shown last_;
    bool ended_ = false;
};

// Feeds the workbench from beside it, waiting on what its window shows.
class Driver {
public:
    Driver(SDL_Window* window, ShownFrames& frames) : window_(window), frames_(frames) {}
    SDL_Window* Window() const { return window_; }
    bool WaitFor(const char* what, const std::function<bool(const Shown&)>& wanted) {
        return frames_.WaitFor(what, wanted);
    }
    // All at once, as fast as a keyboard can.
    static void TypeAtOnce(const std::vector<Key>& keys) {
        for (const Key& key : keys) Push(key);
    }
    // Each key once the window has shown the answer to the one before; false if one
    // never changes the screen.
    bool TypeAnswered(const std::vector<Key>& keys) {
        for (const Key& key : keys) {
            const platform::TextScreen before = frames_.Last().text;
            Push(key);
            if (!WaitFor("the answer to a key", [&before](const Shown& shown) { return shown.text != before; }))
                return false;
        }
        return true;
    }

private:
    SDL_Window* window_;
    ShownFrames& frames_;
};

bool ShowsTheStartBox(const Shown& shown) { return shown.Shows("F1 tabela, F2 semafor"); }

// What the child saw: the workbench's exit code and the card as it was left.
struct Outcome {
    int exitCode = -1;
    bool ended = false;
    std::chrono::milliseconds afterDriver{0};  // from the driver's last action to the end
    unsigned outputs = 0, relays = 0;
};

class WorkbenchWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        drive_ = fs::temp_directory_path() / ("dronvik-workbench-window-" + std::to_string(getpid()));
        EmptyDrive();
    }
    void TearDown() override { fs::remove_all(drive_); }

    const fs::path& Drive() const { return drive_; }

    // What a run left on the drive would be the next run's starting point.
    void EmptyDrive() {
        fs::remove_all(drive_);
        fs::create_directories(drive_);
    }

    // Runs the workbench in a child on its own drive C:, with `table` (table text) at
    // C:\DRONVIK\`file` unless `file` is empty; `drive` runs beside it once the start box is shown.
    Outcome RunWorkbench(const std::string& file, std::string_view table, std::function<void(Driver&)> drive,
                         std::chrono::seconds limit) {
        const fs::path report = drive_ / "outcome.txt";
        const pid_t child = fork();
        if (child == 0) _exit(Child(file, table, std::move(drive), report));
        Outcome outcome;
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                return outcome;
            }
            std::this_thread::sleep_for(20ms);
        }
        outcome.ended = true;
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::ifstream in(report);
        long long afterDriver = 0;
        in >> afterDriver >> outcome.outputs >> outcome.relays;
        outcome.afterDriver = std::chrono::milliseconds(afterDriver);
        return outcome;
    }

private:
    int Child(const std::string& file, std::string_view table, std::function<void(Driver&)> drive,
              const fs::path& report) {
        std::string error;
        ::setenv("INICPATH", "C:\\DRONVIK", 0);
        auto card = app::OpenCard(false, &error);
        if (!card || !platform::dos::MountDriveC(drive_).empty() ||
            !app::PrepareDriveC(app::InstalledDataDir()).empty())
            return 100;
        if (!file.empty()) {
            const auto loaded = tables::LoadTable(table);
            const auto* bytes = std::get_if<tables::LoadedTable>(&loaded);
            if (!bytes) return 101;
            std::ofstream(drive_ / "DRONVIK" / file, std::ios::binary) << bytes->bytes;
        }
        auto host = platform::SdlHost::Create(&error);
        if (!host) return 102;
        platform::SetHost(host.get());
        host->SetPorts(&card->Bus());
        cardpanel::CardPanel panel(*card->Simulation());
        host->SetSidePanel(&panel);
        platform::InstallQuitSignals();
        ShownFrames frames;
        host->SetPresentObserver([&frames, &host, &card] {
            frames.Show({host->Screen(), host->Mode(), card->Simulation()->Outputs(), card->Simulation()->Relays()});
        });
        std::atomic<std::int64_t> drivenAt{0};
        std::thread driver([&drivenAt, &drive, &frames, window = host->Window()] {
            Driver driving(window, frames);
            if (!driving.WaitFor("the start box", ShowsTheStartBox)) return;
            drive(driving);
            drivenAt = std::chrono::steady_clock::now().time_since_epoch().count();
        });
        const int code = app::RunWorkbench();
        const auto ended = std::chrono::steady_clock::now().time_since_epoch().count();
        frames.End();
        driver.join();
        host->SetPresentObserver(nullptr);
        const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::duration(ended - drivenAt.load()));
        std::ofstream(report) << (drivenAt ? after.count() : -1) << ' ' << card->Simulation()->Outputs() << ' '
                              << unsigned{card->Simulation()->Relays()} << '\n';
        host->SetSidePanel(nullptr);
        platform::SetHost(nullptr);
        return code;
    }

    fs::path drive_;
};

// ---- a request to quit during a long timed row

struct LongRowKind {
    const char* name;
    const char* file;
    const char* table;  // a 99.9 s row, then an end row that leaves its mark on the card
    std::vector<Key> open;  // from the desktop to the table's editor
    unsigned outputs, relays;  // the end row's
};

const LongRowKind kLongRowKinds[] = {
    {"General", "TABELA/DOLGA.DAT",
     "dronvik TABELA\n"
     "ČAS | V1 | V2 | V3 | V4 | V5 | V6 | V7 | V8 | ADvh | Sp | Zg | M1 | M2 | M3 | R1 | R2 | R3 | R4 | KOMENTAR | DAiz | Vred | I1 | I2 | I3 | I4 | I5 | I6 | I7 | I8 | I9 | I10 | I11 | I12\n"
     "99.9 | | | | | | | | | | | | | | | 1 | | | | CAKAM | | | | | | | | | | | | | |\n"
     " | | | | | | | | | | | | | | | | 1 | | | KONEC | | | | | | | | | | | | | |\n",
     Join({{kF1}, Typed("dolga"), {kEnter}}), 0, 2},
    {"TrafficLight", "SEMAFOR/DOLGA.DAT",
     "dronvik SEMAFOR\n"
     " ČAS | V1 | V2 | V3 | V4 | RD1 | RU1 | ZE1 | RD2 | RU2 | ZE2 | KOMENTAR\n"
     " 99.9 |   |    |    |    |     |     | 1   |     |     |     | CAKAM\n"
     "      |   |    |    |    | 1   |     |     |     |     |     | KONEC\n",
     Join({{kF2}, Typed("dolga"), {kEnter, kEnter}}), 1, 0},
    {"Measurement", "MERITVE/DOLGA.DAT",
     "dronvik MERITVE\n"
     " ČAS | V1 | V2 | R1 | R2 | DAiz | Vrednost | KOMENTAR\n"
     " 99.9 |   |    | 1  |    | 1    | 5        | MERIM\n"
     "      |   |    |    | 1  | 1    |          | KONEC\n",
     Join({{kAltM, kEnter}, Typed("dolga"), {kEnter, kEnter}}), 0, 2},
};

struct QuitWay {
    const char* name;
    void (*quit)(SDL_Window*);
};

// The run has reached its first row: the process screen shows it on the card.
bool RunsTheFirstRow(const Shown& shown) {
    return shown.mode == platform::VideoMode::Graphics && (shown.outputs != 0 || shown.relays != 0);
}

const QuitWay kQuitWays[] = {
    {"QuitEvent",
     [](SDL_Window*) {
         SDL_Event quit{};
         quit.type = SDL_QUIT;
         SDL_PushEvent(&quit);
     }},
    {"WindowManagerClose", CloseByWindowManager},
    {"Sigterm", [](SDL_Window*) { kill(getpid(), SIGTERM); }},
};

struct QuitDuringRunCase {
    LongRowKind kind;
    QuitWay way;
    friend void PrintTo(const QuitDuringRunCase& c, std::ostream* out) { *out << c.kind.name << c.way.name; }
};

std::vector<QuitDuringRunCase> AllQuitDuringRunCases() {
    std::vector<QuitDuringRunCase> cases;
    for (const auto& kind : kLongRowKinds)
        for (const auto& way : kQuitWays) cases.push_back({kind, way});
    return cases;
}

class QuitDuringRun : public WorkbenchWindow, public ::testing::WithParamInterface<QuitDuringRunCase> {};

// The request ends the timed row at once: the end row is run, the points kept, the program ends.
TEST_P(QuitDuringRun, EndsTheRowAtOnceAndRunsTheEndRow) {
    const auto& [kind, way] = GetParam();
    const Outcome outcome = RunWorkbench(
        kind.file, kind.table,
        [&kind, quit = way.quit](Driver& driver) {
            Driver::TypeAtOnce(Join({{kEnter}, kind.open, {kAltF3, kF8}}));
            if (driver.WaitFor("the run's first row", RunsTheFirstRow)) quit(driver.Window());  // in the 99.9 s row
        },
        30s);
    ASSERT_TRUE(outcome.ended) << "the workbench was still running half a minute later";
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_LT(outcome.afterDriver, 10s) << "the row was not cut short";
    EXPECT_EQ(outcome.outputs, kind.outputs) << "the end row's outputs";
    EXPECT_EQ(outcome.relays, kind.relays) << "the end row's relays";
    if (std::string(kind.name) == "Measurement") {
        EXPECT_TRUE(fs::exists(Drive() / "DRONVIK" / "MERITVE" / "DOLGA-001.CSV")) << "the points were kept";
    }
}

INSTANTIATE_TEST_SUITE_P(KindsAndWays, QuitDuringRun, ::testing::ValuesIn(AllQuitDuringRunCases()),
                         [](const auto& test) { return std::string(test.param.kind.name) + test.param.way.name; });

// ---- keys typed faster than the program answers

class FastTyping : public WorkbenchWindow {
protected:
    // On an empty drive, opens a new table by name and types into its fields, each key
    // answered before the next or all at once, then quits; the table's file.
    std::string TypeIntoNewTable(bool answered) {
        EmptyDrive();
        const std::vector<Key> keys = Join({{kF1}, Typed("dolga"), {kEnter}, Typed("12\t3\t45"),
                                            {{SDLK_DOWN}}, Typed("67\t8"), {kAltX}});
        const Outcome outcome = RunWorkbench(
            "", "",
            [&keys, answered](Driver& driver) {
                if (!driver.TypeAnswered({kEnter})) return;  // the start box closes
                if (answered)
                    driver.TypeAnswered(keys);
                else
                    Driver::TypeAtOnce(keys);
            },
            30s);
        EXPECT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.exitCode, 0);
        std::ifstream in(Drive() / "DRONVIK" / "TABELA" / "DOLGA.DAT", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(FastTyping, KeysTypedAtOnceArriveAsTypedSlowly) {
    const std::string slowly = TypeIntoNewTable(true);
    ASSERT_FALSE(slowly.empty());
    EXPECT_NE(slowly.find(std::string("\x01" "3\0\x02" "45", 6)), std::string::npos) << "the first row's V1 and V2";
    EXPECT_EQ(TypeIntoNewTable(false), slowly);
}

}  // namespace
