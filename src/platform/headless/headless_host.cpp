#include "platform/headless/headless_host.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <time.h>

#include "platform/png.h"
#include "platform/textrender.h"

namespace platform {
namespace {

// A program that keeps asking for events after this many Quit events ignores them.
constexpr int kQuitEventsBeforeGivingUp = 10'000;

std::uint64_t SteadyMicros() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// Press, one move per pixel along the way as a hand on the mouse would give, release.
void DragOnPanel(SidePanel& panel, const ScriptItem& item) {
    const auto button = static_cast<std::uint8_t>(item.amount);
    panel.MouseDown(item.x, item.y, button);
    const int dx = item.toX - item.x, dy = item.toY - item.y;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    for (int step = 1; step <= steps; ++step)
        panel.MouseMove(item.x + dx * step / steps, item.y + dy * step / steps, button);
    panel.MouseMove(item.toX, item.toY, 0);
}

}  // namespace

HeadlessHost::HeadlessHost(Clock clock) : clock_(clock), realStart_(SteadyMicros()) {}
HeadlessHost::~HeadlessHost() = default;

void HeadlessHost::SetScript(Script script) {
    script_ = std::move(script);
    scripted_ = true;
    next_ = 0;
    waitEnd_.reset();
}

std::uint64_t HeadlessHost::ClockMicros() {
    return clock_ == Clock::Virtual ? virtualMicros_ : SteadyMicros() - realStart_;
}

void HeadlessHost::SleepUntil(std::uint64_t micros) {
    // Asleep a second time without asking for input: the program is idle, and what it shows
    // is what a window would show now.
    if (answer_ != Answer::Working && DumpIsNext() && InputAnswered()) {
        answer_ = Answer::Shown;
        return;
    }
    if (answer_ == Answer::Working) answer_ = Answer::Slept;
    // A scripted wait ends on time even when the program sleeps longer.
    if (waitEnd_ && *waitEnd_ < micros) micros = std::max(*waitEnd_, ClockMicros());
    if (clock_ == Clock::Virtual) {
        virtualMicros_ = std::max(virtualMicros_, micros);
        return;
    }
    const std::uint64_t now = ClockMicros();
    if (micros <= now) return;
    // One nanosleep, which a signal cuts short, so a termination request acts at once
    // (every caller sleeps again when its time has not yet come).
    const std::uint64_t span = micros - now;
#ifdef __EMSCRIPTEN__
    // In the page the browser runs meanwhile: a board's bytes come in only then.
    emscripten_sleep(static_cast<unsigned>((span + 999) / 1000));
#else
    timespec sleep{static_cast<time_t>(span / 1'000'000), static_cast<long>(span % 1'000'000 * 1000)};
    ::nanosleep(&sleep, nullptr);
#endif
}

void HeadlessHost::Sound(std::uint16_t hz) {
    NoSound();
    tones_.push_back({NowMs(), 0, hz});
}

void HeadlessHost::NoSound() {
    if (!tones_.empty() && tones_.back().endMs == 0) tones_.back().endMs = std::max<std::uint64_t>(NowMs(), tones_.back().startMs + 0);
}

std::string HeadlessHost::WriteShot(const std::string& path) {
    if (Mode() == VideoMode::Graphics) return WritePng(path, ImageOf(Frame()));
    if (!font_) {
        std::string error;
        auto font = ConsoleFont::Load(ConsoleFont::DefaultFile(16), &error);
        if (!font) return error;
        font_ = std::make_unique<ConsoleFont>(std::move(*font));
    }
    RgbImage image;
    RenderTextScreen(Screen(), *font_, true, image);
    return WritePng(path, image);
}

void HeadlessHost::RunItem(const ScriptItem& item) {
    std::string problem;
    switch (item.kind) {
    case ScriptItem::Kind::Events:
        for (const InputEvent& event : item.events) Push(event);
        answer_ = Answer::Working;
        inputTick_ = TicksDelivered();
        break;
    case ScriptItem::Kind::Wait: break;
    case ScriptItem::Kind::Screen: {
        std::ofstream out(item.path, std::ios::binary);
        out << Screen().ToUtf8();
        if (!out) problem = "cannot write " + item.path;
        break;
    }
    case ScriptItem::Kind::Shot: problem = WriteShot(item.path); break;
    case ScriptItem::Kind::PanelClick:
    case ScriptItem::Kind::PanelWheel:
    case ScriptItem::Kind::PanelDrag:
    case ScriptItem::Kind::PanelShot: problem = RunPanelItem(item); break;
    case ScriptItem::Kind::Verb:
        if (const ScriptVerbHandler* handler = FindScriptVerb(item.words[0]))
            problem = (*handler)(std::vector<std::string>(item.words.begin() + 1, item.words.end()), true);
        break;
    }
    if (!problem.empty() && scriptError_.empty())
        scriptError_ = "script line " + std::to_string(item.line) + ": " + problem;
}

std::string HeadlessHost::RunPanelItem(const ScriptItem& item) {
    SidePanel* panel = GetSidePanel();
    if (!panel) return "there is no card panel (the real card has none)";
    switch (item.kind) {
    case ScriptItem::Kind::PanelClick: panel->MouseDown(item.x, item.y, static_cast<std::uint8_t>(item.amount)); break;
    case ScriptItem::Kind::PanelWheel: panel->MouseWheel(item.x, item.y, item.amount); break;
    case ScriptItem::Kind::PanelDrag: DragOnPanel(*panel, item); break;
    default: {
        FrameBuffer frame;
        frame.Resize(panel->Width(), SidePanel::kHeight);
        panel->Draw(frame);
        return WritePng(item.path, ImageOf(frame));
    }
    }
    return {};
}

std::optional<std::uint64_t> HeadlessHost::NextAppointment() const {
    // A dump that waits for the answer to a queued input is due at the next tick: a long
    // sleep of a virtual clock must not pass it (a traffic-light row sleeps to its end).
    if (DumpIsNext() && !InputAnswered()) return virtualMicros_;
    return waitEnd_;
}

bool HeadlessHost::ScreenWatched() const {
    if (!scripted_ || clock_ != Clock::Virtual) return true;
    return std::any_of(script_.items.begin() + static_cast<std::ptrdiff_t>(std::min(next_, script_.items.size())),
                       script_.items.end(), [](const ScriptItem& item) {
                           return item.kind == ScriptItem::Kind::Screen || item.kind == ScriptItem::Kind::Shot ||
                                  item.kind == ScriptItem::Kind::PanelShot;
                       });
}

bool HeadlessHost::DumpIsNext() const {
    if (next_ >= script_.items.size()) return false;
    const ScriptItem::Kind kind = script_.items[next_].kind;
    return kind == ScriptItem::Kind::Screen || kind == ScriptItem::Kind::Shot;
}

bool HeadlessHost::InputAnswered() const {
    // An input the program leaves queued (a running table reads its key only at the end of
    // a row) has had its answer, such as a stop notice, once the next tick has come.
    return !HasQueuedEvents() || !HasTickHandler() || TicksDelivered() != inputTick_;
}

void HeadlessHost::Pump() {
    // A window shows the answer to an input once the program has slept after it and come
    // back for more (a menu opened by a key has drawn its highlight by then): a dump waits
    // for that moment.
    const bool answerShown = answer_ == Answer::Shown;
    if (answer_ == Answer::Slept && !HasQueuedEvents()) answer_ = Answer::Shown;
    while (next_ < script_.items.size()) {
        const ScriptItem& item = script_.items[next_];
        if (DumpIsNext()) {
            if (!answerShown || answer_ == Answer::Working) return;
        } else if (HasQueuedEvents()) {
            return;
        } else if (item.kind == ScriptItem::Kind::Wait) {
            if (!waitEnd_) waitEnd_ = ClockMicros() + std::uint64_t{item.ms} * 1000;
            if (ClockMicros() < *waitEnd_) return;
            waitEnd_.reset();
            ++next_;
            continue;
        }
        ++next_;
        RunItem(item);
    }
    if (HasQueuedEvents() || next_ < script_.items.size() || !scripted_) return;
    if (!quitKeySent_) {
        quitKeySent_ = true;
        Push(InputEvent::Key(kbAltX));
        return;
    }
    if (++quitsSent_ > kQuitEventsBeforeGivingUp) {
        std::fprintf(stderr, "dronvik: the script has ended but the program does not quit\n");
        std::exit(3);
    }
    Push(InputEvent::QuitRequest());
}

}  // namespace platform
