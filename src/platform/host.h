#pragma once
// The machine the program believes it runs on: text screen, graphics screen, keyboard and
// mouse, clock with its 18.2 Hz tick, speaker and I/O ports. One host is current at a time;
// the SDL host is the real machine, the headless host the test machine.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "platform/framebuffer.h"
#include "platform/input.h"
#include "platform/ports.h"
#include "platform/screen.h"
#include "platform/sidepanel.h"

namespace platform {

enum class VideoMode : std::uint8_t { Text, Graphics };

// The PC timer's tick rate, 18.2 per second; tick n falls due at n * 10^7 / 182 us.
inline constexpr std::uint64_t kTickNumerator = 10'000'000, kTickDenominator = 182;

class Host {
public:
    using TickHandler = void (*)();
    // Takes `ticks` ticks at once, as as many calls of the tick handler would (the clock
    // then reads the last one's time); false, taking none, while it must see them one by one.
    using ManyTicksHandler = bool (*)(std::uint64_t ticks);

    Host();
    virtual ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    TextScreen& Screen() { return screen_; }
    const TextScreen& Screen() const { return screen_; }
    FrameBuffer& Frame() { return frame_; }
    const FrameBuffer& Frame() const { return frame_; }
    VideoMode Mode() const { return mode_; }
    void SetMode(VideoMode mode) { mode_ = mode; }

    // Input. Every call also delivers the ticks that fell due.
    bool EventPending();
    std::optional<InputEvent> PollEvent();
    // Sleeps until an event is pending, a tick was delivered, or `maxMs` passed.
    void WaitForEvent(std::uint32_t maxMs);
    // Sleeps until the next tick whatever is queued: only input that arrives meanwhile, a
    // pause or a request to quit ends the sleep early, and so does the host's own next
    // appointment (a headless script's wait). A virtual clock, whose time no one sees pass,
    // goes on up to `ticks` ticks in one sleep: to the many-ticks handler in one step where
    // it takes them, else tick by tick, each at its time.
    void SleepTicks(std::uint32_t ticks);
    // Keyboard polling in the manner of the BIOS: is a key waiting, take it. A poll that
    // finds no key lets a little time pass, so a polling loop never stalls the clock.
    bool KeyPressed();
    KeyCode ReadKey();
    std::uint8_t ShiftState() const { return shiftState_; }

    // Time. NowMicros is the host's clock, the outside world's; the ticks, Delay and the
    // waits run on the program's clock, which stands still while the program is paused.
    std::uint64_t NowMicros();
    std::uint32_t NowMs() { return static_cast<std::uint32_t>(NowMicros() / 1000); }
    std::uint64_t ProgramMicros();
    void Delay(std::uint32_t ms);
    // Time the program just spent waiting on a device (the board's round trip) counts
    // towards its next Delay, as a pause after an access is time for the card to settle,
    // which it had meanwhile. A sleep for ticks forgets it.
    void CountTowardsNextDelay(std::uint64_t micros) { delayCredit_ += micros; }
    // The handler runs once per tick; nullptr takes it off. Ticks are counted from the moment
    // a handler is installed. `many`, if given, takes the ticks of a virtual clock's long
    // sleep in one call (SleepTicks).
    void SetTickHandler(TickHandler handler, ManyTicksHandler many = nullptr);
    bool HasTickHandler() const { return tickHandler_ != nullptr; }

    // Pausing the program (a running table) from beside it: the program is held at its next
    // call into the host, which keeps the screen, the panel and the input going meanwhile.
    // A key or a close request resumes it, so that it can act on them.
    void PauseProgram();
    void ResumeProgram();
    bool ProgramPaused() const { return paused_; }
    // Holds the caller here while the program is paused.
    void HoldWhilePaused();
    // Whether a key that came while the program was held ended the hold, since last asked.
    bool TakePauseEndedByKey();
    // Called with true when a hold begins and with false when it ends, so that the program
    // can say on its screen that it stands still; nullptr for none.
    using HoldNotice = void (*)(bool holding);
    void SetHoldNotice(HoldNotice notice) { holdNotice_ = notice; }

    // Speaker.
    virtual void Sound(std::uint16_t hz) = 0;
    virtual void NoSound() = 0;

    // I/O ports; without a bus every read gives 0xFF and writes go nowhere, as on an
    // empty ISA slot.
    PortBus& Ports();
    void SetPorts(PortBus* bus) { ports_ = bus; }

    // The panel beside the screen, or nullptr; shown while `SidePanelShown`.
    void SetSidePanel(SidePanel* panel) { sidePanel_ = panel; }
    SidePanel* GetSidePanel() const { return sidePanel_; }
    bool sidePanelShown = true;

    // True for a host whose screen is a window that closes when the program ends, taking
    // a last message along: such a message waits for a key or the close request first.
    bool screenClosesWithProgram = false;
    // Whether anyone will still see what is drawn from now on: a drawing that only keeps up
    // with time (a graph's next point) may be left out where no one will.
    virtual bool ScreenWatched() const { return true; }

    // Looked at on every service of the host, on the program's thread: a device that can
    // fail between the program's accesses (the USB board) reports there.
    void SetWatcher(std::function<void()> watcher) { watcher_ = std::move(watcher); }
    // Queues a key as if it had been typed.
    void TypeKey(KeyCode code) { Push(InputEvent::Key(code)); }

    // The next event will be Quit.
    static void RequestQuit();
    // Whether a request to quit (the close request, a termination signal) waits in the queue.
    bool QuitPending();

protected:
    virtual std::uint64_t ClockMicros() = 0;
    // Sleeps (really or virtually) until `micros` or until host input arrives.
    virtual void SleepUntil(std::uint64_t micros) = 0;
    // Moves what the host has received into the event queue.
    virtual void Pump() = 0;
    // How long a fruitless KeyPressed takes.
    virtual std::uint64_t IdlePollMicros() const { return 1000; }
    // A virtual clock moves only when the program sleeps, and at once.
    virtual bool VirtualClock() const { return false; }
    // When the host has something of its own to do next (host clock), which no sleep
    // passes; nothing when it has nothing.
    virtual std::optional<std::uint64_t> NextAppointment() const { return std::nullopt; }

    void Push(const InputEvent& event);
    bool HasQueuedEvents() const { return !queue_.empty(); }
    std::size_t QueuedEvents() const { return queue_.size(); }
    // Ticks delivered since the tick handler was installed.
    std::uint64_t TicksDelivered() const { return ticksDelivered_; }

private:
    void Service();
    void QueueQuitRequest();
    bool DeliverDueTicks();
    void PassTicksAtOnce(std::uint64_t last);
    std::uint64_t TickDue(std::uint64_t index) const;
    // A moment on the program's clock as a moment on the host's.
    std::uint64_t HostMicros(std::uint64_t programMicros) const { return programMicros + heldMicros_; }
    bool InputForTheProgram() const;
    void LookAtWatcher();

    TextScreen screen_;
    FrameBuffer frame_;
    VideoMode mode_ = VideoMode::Text;
    std::deque<InputEvent> queue_;
    std::uint8_t shiftState_ = 0;
    TickHandler tickHandler_ = nullptr;
    ManyTicksHandler manyTicksHandler_ = nullptr;
    std::uint64_t tickEpoch_ = 0;
    std::uint64_t ticksDelivered_ = 0;
    std::uint64_t nextTickDue_ = 0;  // TickDue(ticksDelivered_ + 1), on the program's clock
    bool paused_ = false;
    bool pauseEndedByKey_ = false;
    HoldNotice holdNotice_ = nullptr;
    std::uint64_t pausedAt_ = 0;    // host clock
    std::uint64_t heldMicros_ = 0;  // host time spent paused, before the present pause
    PortBus* ports_ = nullptr;
    SidePanel* sidePanel_ = nullptr;
    bool terminating_ = false;
    std::function<void()> watcher_;
    std::uint64_t delayCredit_ = 0;
    bool watching_ = false;
};

Host& TheHost();
void SetHost(Host* host);
bool HostInstalled();

// SIGINT, SIGTERM and SIGHUP end the program in order instead of killing it: from the
// signal on, every request for input finds a Quit event, so each prompt and dialog still
// open or opened later ends at once and the program goes on to its normal end.
void InstallQuitSignals();

}  // namespace platform
