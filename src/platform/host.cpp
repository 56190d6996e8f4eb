#include "platform/host.h"

#include <algorithm>
#include <utility>
#include <atomic>
#include <cassert>
#include <csignal>
#include <utility>

namespace platform {
namespace {

Host* currentHost = nullptr;
std::atomic<bool> quitRequested{false};
std::atomic<bool> terminationSignalled{false};

class EmptySlot final : public PortBus {
public:
    std::uint8_t In(std::uint16_t) override { return 0xFF; }
    void Out(std::uint16_t, std::uint8_t) override {}
};

// Sets only an atomic, since a signal may interrupt a change to the event queue; QueueQuitRequest
// turns the flag into an event later.
extern "C" void OnQuitSignal(int) { terminationSignalled.store(true); }

// Loads first: every call into the host tests the flags, and an exchange would cost more
// than all else a call does.
bool TakeFlag(std::atomic<bool>& flag) { return flag.load(std::memory_order_relaxed) && flag.exchange(false); }

bool QuitSignalled() {
    return quitRequested.load(std::memory_order_relaxed) || terminationSignalled.load(std::memory_order_relaxed);
}

bool IsQuit(const InputEvent& event) { return event.type == InputEvent::Type::Quit; }

}  // namespace

Host::Host() = default;
Host::~Host() {
    if (currentHost == this) currentHost = nullptr;
}

Host& TheHost() {
    assert(currentHost && "no host installed");
    return *currentHost;
}

void SetHost(Host* host) { currentHost = host; }

bool HostInstalled() { return currentHost != nullptr; }

void Host::RequestQuit() { quitRequested.store(true); }

void InstallQuitSignals() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

PortBus& Host::Ports() {
    static EmptySlot emptySlot;
    return ports_ ? *ports_ : emptySlot;
}

void Host::Push(const InputEvent& event) { queue_.push_back(event); }

// Counts from the epoch instead of adding up intervals, so rounding never accumulates: tick 1 is
// due after 54945 us, tick 2 after 109890 and tick 182 after exactly 10000000.
std::uint64_t Host::TickDue(std::uint64_t index) const {
    return tickEpoch_ + index * kTickNumerator / kTickDenominator;
}

bool Host::DeliverDueTicks() {
    if (!tickHandler_) return false;
    const std::uint64_t now = ProgramMicros();
    bool delivered = false;
    while (nextTickDue_ <= now) {
        // Count and due time move on before the handler runs, so a handler that calls back into
        // the host does not get the same tick again.
        nextTickDue_ = TickDue(++ticksDelivered_ + 1);
        tickHandler_();
        delivered = true;
    }
    return delivered;
}

void Host::Service() {
    DeliverDueTicks();
    Pump();
    LookAtWatcher();
    QueueQuitRequest();
    HoldWhilePaused();
}

void Host::LookAtWatcher() {
    // What the watcher draws may come back here.
    if (!watcher_ || watching_) return;
    watching_ = true;
    watcher_();
    watching_ = false;
}

void Host::QueueQuitRequest() {
    if (TakeFlag(terminationSignalled)) terminating_ = true;
    // RequestQuit yields one event, but termination is lasting: once a Quit has been taken from
    // the queue, the next Service puts in another.
    if (TakeFlag(quitRequested) || (terminating_ && std::none_of(queue_.begin(), queue_.end(), IsQuit)))
        queue_.push_back(InputEvent::QuitRequest());
}

bool Host::QuitPending() {
    Service();
    return std::any_of(queue_.begin(), queue_.end(), IsQuit);
}

void Host::SetTickHandler(TickHandler handler, ManyTicksHandler many) {
    tickHandler_ = handler;
    manyTicksHandler_ = handler ? many : nullptr;
    tickEpoch_ = ProgramMicros();
    ticksDelivered_ = 0;
    nextTickDue_ = TickDue(1);
}

// Paused at 5000000 us and resumed at 7000000, the clock reads 5000000 throughout and goes on from
// there, because the resume adds the 2000000 to heldMicros_.
std::uint64_t Host::ProgramMicros() { return (paused_ ? pausedAt_ : ClockMicros()) - heldMicros_; }

void Host::PauseProgram() {
    if (paused_) return;
    paused_ = true;
    pausedAt_ = ClockMicros();
}

void Host::ResumeProgram() {
    if (!paused_) return;
    heldMicros_ += ClockMicros() - pausedAt_;
    paused_ = false;
}

bool Host::InputForTheProgram() const {
    return std::any_of(queue_.begin(), queue_.end(), [](const InputEvent& event) {
        return event.type == InputEvent::Type::Key || IsQuit(event);
    });
}

void Host::HoldWhilePaused() {
    // How often a held program looks at its input; the host presents meanwhile.
    constexpr std::uint64_t kHoldPollMicros = 20'000;
    if (!paused_) return;
    bool held = false;  // input queued before the hold began is no answer to it
    while (paused_) {
        if (InputForTheProgram()) {
            pauseEndedByKey_ = held && std::any_of(queue_.begin(), queue_.end(), [](const InputEvent& event) {
                return event.type == InputEvent::Type::Key;
            });
            ResumeProgram();
            break;
        }
        if (!held && holdNotice_) holdNotice_(true);
        held = true;
        // Nothing else is for a paused run, and queued it would stop the script's items.
        queue_.clear();
        SleepUntil(ClockMicros() + kHoldPollMicros);
        Pump();
        // A paused run keeps its outputs on: the board's heartbeat goes on.
        LookAtWatcher();
        QueueQuitRequest();
    }
    if (held && holdNotice_) holdNotice_(false);
}

bool Host::TakePauseEndedByKey() { return std::exchange(pauseEndedByKey_, false); }

std::uint64_t Host::NowMicros() {
    DeliverDueTicks();
    return ClockMicros();
}

bool Host::EventPending() {
    Service();
    return !queue_.empty();
}

std::optional<InputEvent> Host::PollEvent() {
    Service();
    if (queue_.empty()) return std::nullopt;
    InputEvent event = queue_.front();
    queue_.pop_front();
    if (event.type == InputEvent::Type::Key) shiftState_ = event.shiftState;
    return event;
}

void Host::WaitForEvent(std::uint32_t maxMs) {
    // Taken on the program's clock, so a pause does not use up the wait; the product is 64-bit
    // because milliseconds times 1000 can exceed 32 bits.
    const std::uint64_t deadline = ProgramMicros() + std::uint64_t{maxMs} * 1000;
    for (;;) {
        Service();
        if (!queue_.empty()) return;
        if (ProgramMicros() >= deadline) return;
        std::uint64_t wake = deadline;
        // Without a handler nextTickDue_ stands still, and using it would soon turn the wait into
        // a busy loop.
        if (tickHandler_) wake = std::min(wake, nextTickDue_);
        SleepUntil(HostMicros(wake));
        if (DeliverDueTicks()) return;
    }
}

void Host::SleepTicks(std::uint32_t ticks) {
    delayCredit_ = 0;
    const std::uint64_t last = ticksDelivered_ + ticks;
    Service();
    const bool atOnce = VirtualClock();
    if (atOnce) PassTicksAtOnce(last);
    const std::size_t queued = queue_.size();
    while (ticksDelivered_ < last) {
        SleepUntil(HostMicros(nextTickDue_));
        // Woken before the tick: input arrived, the program was paused, or no handler takes ticks.
        if (!DeliverDueTicks()) return;
        if (!atOnce || queue_.size() != queued || paused_ || QuitSignalled()) return;
    }
}

// Up to tick `last`, or the last tick before the host's next appointment, in one step.
void Host::PassTicksAtOnce(std::uint64_t last) {
    if (!manyTicksHandler_ || paused_) return;
    std::uint64_t reach = last;
    if (const auto appointment = NextAppointment()) {
        // The last tick due by then: TickDue(k) <= until.
        const std::uint64_t until = *appointment - heldMicros_;
        if (until < tickEpoch_) return;
        // Inverts the rounded-down TickDue: k is due by t when k * 10000000 < (t + 1) * 182. For t
        // = 109890 this gives 2, for t = 109889 it gives 1.
        reach = std::min(reach, ((until - tickEpoch_ + 1) * kTickDenominator - 1) / kTickNumerator);
    }
    // A refusal leaves count and clock untouched, so SleepTicks goes on tick by tick. After
    // acceptance the count moves before the sleep, or the same ticks would be delivered again.
    if (reach <= ticksDelivered_ || !manyTicksHandler_(reach - ticksDelivered_)) return;
    ticksDelivered_ = reach;
    nextTickDue_ = TickDue(reach + 1);
    SleepUntil(HostMicros(TickDue(reach)));
}

bool Host::KeyPressed() {
    Service();
    // Leaves the event in the queue for ReadKey; a Quit counts as a key because ReadKey answers it
    // with Esc.
    if (InputForTheProgram()) return true;
    SleepUntil(ClockMicros() + IdlePollMicros());
    DeliverDueTicks();
    return false;
}

KeyCode Host::ReadKey() {
    for (;;) {
        // Mouse events ahead of the key are dropped here.
        while (auto event = PollEvent()) {
            if (event->type == InputEvent::Type::Key) return event->keyCode;
            // A close request while a key is awaited answers as Esc and stays pending.
            if (IsQuit(*event)) {
                queue_.push_front(*event);
                return kbEsc;
            }
        }
        WaitForEvent(1000);
    }
}

void Host::Delay(std::uint32_t ms) {
    const std::uint64_t wanted = std::uint64_t{ms} * 1000;
    const std::uint64_t until = ProgramMicros() + wanted - std::min(std::exchange(delayCredit_, 0), wanted);
    // Input keeps arriving while the program waits; it is queued for later. It is taken
    // once per wait, at its start: taken again as the wait ends it would cost a measurement
    // run's short settle delays a fifth of their time, and the program's next call takes it.
    Service();
    while (ProgramMicros() < until) {
        std::uint64_t wake = until;
        if (tickHandler_) wake = std::min(wake, nextTickDue_);
        SleepUntil(HostMicros(wake));
        if (ProgramMicros() < until) Service();
    }
    DeliverDueTicks();
}

}  // namespace platform
