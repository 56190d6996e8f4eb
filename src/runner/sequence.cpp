#include "runner/sequence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "card/card.h"
#include "card/ticks.h"
#include "display/widgets.h"
#include "graph/graph.h"
#include "platform/host.h"
#include "runner/rowdecode.h"
#include "runner/runner.h"
#include "runner/runstate.h"
#include "runstatus/runpause.h"
#include "runstatus/runstatus.h"

namespace runner {
namespace {

// A subroutine search gives up, ending the pass, once it has gone past this row.
constexpr std::uint16_t kSearchLimit = 2500;
// A little over one tick period (10000 / 182 ms).
constexpr std::uint32_t kTickPeriodMs = 55;
constexpr std::string_view kSubroutineEntry = "PODPROGRAM";

// Kept between runs, like RowCounter.
std::uint16_t returnRow = 0;
std::string callName;

std::function<void(const ExecutedRow&)> rowObserver;

template <typename Row>
struct RowTraits;
template <>
struct RowTraits<tables::GeneralRow> {
    static constexpr tables::TableKind kind = tables::tkGeneral;
    static constexpr auto comment = tables::GeneralField::Komentar;
};
template <>
struct RowTraits<tables::TrafficLightRow> {
    static constexpr tables::TableKind kind = tables::tkTrafficLight;
    static constexpr auto comment = tables::TrafficLightField::Komentar;
};
template <>
struct RowTraits<tables::MeasurementRow> {
    static constexpr tables::TableKind kind = tables::tkMeasurement;
    static constexpr auto comment = tables::MeasurementField::Komentar;
};

// A read past the last row leaves the stream in error, and a stream in error ignores
// positioning; clearing just that error lets a pass start again at the top after a
// search ran off the end. Real file errors stay for the shell to see.
void ClearPastTheEnd(textui::TStream& stream) {
    if (stream.status == textui::stReadError && stream.errorInfo == 0) stream.Reset();
}

// The key test of row starts and searches. KeyPressed lets a millisecond pass when it
// finds no key, which would slow every row; with nothing queued there is no key anyway.
bool KeyWaiting() {
    platform::Host& host = platform::TheHost();
    return host.EventPending() && host.KeyPressed();
}

// The tick count at which a phase of `seconds` is over. UptimeTicks wraps to 0 before
// it would reach the end of a longer phase, so such a phase ends at the last count it holds.
std::uint32_t EndTick(double seconds) {
    constexpr std::uint32_t kLongest = card::kUptimeWrap - 1;
    const double estimate = std::floor(seconds * card::kTicksPerSecond);
    if (!(estimate < kLongest)) return kLongest;
    auto tick = static_cast<std::uint32_t>(std::max(estimate, 0.0));
    while (tick > 0 && PhaseElapsed(tick - 1, seconds)) --tick;
    while (!PhaseElapsed(tick, seconds)) ++tick;
    return std::min(tick, kLongest);
}

// KeyPressed looks through the whole queue, so once it finds no key the event in front
// is a mouse event or the like, which a run has no use for. Left queued, it would make
// every WaitForEvent return at once.
void DropNonKeyEvents(platform::Host& host) {
    while (host.EventPending() && !host.KeyPressed()) host.PollEvent();
}

// While the run is held, the hint line says so in place of what it showed.
void ShowHoldNotice(bool holding) {
    static std::string hintBefore;
    if (holding) {
        hintBefore = display::HintShown();
        display::ShowHint(PauseNotice());
    } else {
        display::ShowHint(hintBefore);
    }
}

// The steps of a run, named after what they do; each returns the step that follows.
enum class Step : std::uint8_t { FirstRow, NextRow, Return, RowStart, Execute, Call, EndOfPass, End };

template <typename Row>
class Sequence {
public:
    Sequence(textui::TStream& stream, const RowKind<Row>& kind) : stream_(stream), kind_(kind) {}

    void Run() {
        kind_.showScreen();
        BeginRunStatus();
        platform::TheHost().SetHoldNotice(ShowHoldNotice);
        SetStatusRowReader([this](int row) { return PeekComment(row); });
        stream_.Reset();
        stopRequested_ = false;
        Step step = Step::FirstRow;
        while (step != Step::End) step = Perform(step);
        platform::TheHost().ReadKey();  // the key that stopped the run, discarded
        graph::CloseGraph();
        ClearPastTheEnd(stream_);
        platform::TheHost().SetHoldNotice(nullptr);
        EndRunStatus();
        EndRunPause();
    }

private:
    using Traits = RowTraits<Row>;
    static constexpr std::int32_t kHeaderLength = tables::KindInfo(Traits::kind).HeaderLength;

    Step Perform(Step step) {
        switch (step) {
        case Step::FirstRow: return Rewind();
        case Step::NextRow: return ReadNextRow();
        case Step::Return: return ReturnFromSubroutine();
        case Step::RowStart: return StartRow();
        case Step::Execute: return ExecuteRow();
        case Step::Call: return CallSubroutine();
        // The one key test that lets time pass, so that not even a pass that executes
        // nothing can spin. A key seen here stops the run through the end row too.
        case Step::EndOfPass: return platform::TheHost().KeyPressed() ? FindEndRow() : Step::FirstRow;
        case Step::End: break;
        }
        return Step::End;
    }

    Step Rewind() {
        SeekRow(0);
        return Step::NextRow;
    }

    Step ReadNextRow() {
        ReadRow();
        return IsSubroutineEnd(Comment()) ? Step::Return : Step::RowStart;
    }

    // The row after the calling row; RowCounter follows as if the rows had been read
    // one by one from the top.
    Step ReturnFromSubroutine() {
        SeekRow(returnRow);
        ReadRow();
        return Step::RowStart;
    }

    // The end row runs only when a key sends the run to it.
    Step StartRow() {
        if (IsEndRow(Comment()) && !KeyWaiting()) return Step::EndOfPass;
        if (KeyWaiting()) return FindEndRow();
        return Step::Execute;
    }

    // Every stop ends here, so that a stop always leaves the card in the end row's state.
    // The key stays pending. A table without an end row has none to execute: the search
    // gives up at the first read past the last row and the run ends at once.
    Step FindEndRow() {
        TakeKeyThatEndedPause();  // the end row runs its time
        SeekRow(0);
        do {
            if (!ReadRow()) return Step::End;
        } while (!IsEndRow(Comment()));
        stopRequested_ = true;
        SetStatusStopping();
        return Step::Execute;
    }

    Step ExecuteRow() {
        std::string line = "KOMENTAR :> ";
        line += Comment();
        line += " <";
        display::ShowComment(line);
        SetStatusRow(RowCounter, Comment());
        ExecutedRow report;
        report.actionsRan = kind_.execute(row_, report);
        if (rowObserver) {
            report.row = RowInFile();
            report.comment = Comment();
            rowObserver(report);
        }
        // A step holds the run here, where the panel's row, its conditions and the card's
        // outputs all belong to the row just run.
        AtRowEnd();
        if (IsCall(Comment()) && report.actionsRan) return Step::Call;
        if (stopRequested_) return Step::End;
        if (IsEndRow(Comment())) return Step::EndOfPass;
        return Step::NextRow;
    }

    // The subroutine is the first row further down that carries the call's comment. Its
    // comment becomes "PODPROGRAM", which also keeps the entry row from calling itself.
    Step CallSubroutine() {
        callName = Comment();
        returnRow = RowCounter;
        // A key ends the search: the row start then goes to the end row, even when the
        // search has read past the last row.
        for (;;) {
            ReadRow();
            if (RowCounter > kSearchLimit) return Step::EndOfPass;
            if (Comment() == callName || KeyWaiting()) break;
        }
        row_.SetText(Traits::comment, kSubroutineEntry);
        return Step::RowStart;
    }

    // Positions at row `index` (0-based) and counts the rows before it as read.
    void SeekRow(std::uint16_t index) {
        ClearPastTheEnd(stream_);
        stream_.Seek(kHeaderLength + std::int32_t{index} * static_cast<std::int32_t>(Row::kSize));
        RowCounter = index;
    }

    // False when the read went past the last row; the buffer then holds an empty row.
    bool ReadRow() {
        stream_.Read(row_.bytes.data(), row_.bytes.size());
        RowCounter = static_cast<std::uint16_t>(RowCounter + 1);
        return stream_.status == textui::stOk;
    }

    std::string_view Comment() const { return row_.Text(Traits::comment); }

    // The row last read, counted from the file position (from 1).
    std::uint32_t RowInFile() const {
        return static_cast<std::uint32_t>((stream_.GetPos() - kHeaderLength) / static_cast<std::int32_t>(Row::kSize));
    }

    // The comment of row `number` (from 1) as the file holds it, nothing past the last
    // row; the run's place in the file and the stream's state stay as they were.
    std::optional<std::string> PeekComment(int number) {
        const int status = stream_.status, errorInfo = stream_.errorInfo;
        stream_.Reset();
        const std::int32_t position = stream_.GetPos();
        Row row;
        stream_.Seek(kHeaderLength + (number - 1) * static_cast<std::int32_t>(Row::kSize));
        stream_.Read(row.bytes.data(), row.bytes.size());
        std::optional<std::string> comment;
        if (stream_.status == textui::stOk) comment = std::string(row.Text(Traits::comment));
        stream_.Reset();
        stream_.Seek(position);
        if (status != textui::stOk) stream_.Error(status, errorInfo);
        return comment;
    }

    textui::TStream& stream_;
    const RowKind<Row>& kind_;
    Row row_;
    bool stopRequested_ = false;
};

// Timed phases count ticks: without a tick handler a run would never get past one.
class TickSource {
public:
    TickSource() : installed_(!platform::TheHost().HasTickHandler()) {
        if (installed_) platform::TheHost().SetTickHandler(card::TickHandler, card::ManyTicksHandler);
    }
    ~TickSource() {
        if (installed_) platform::TheHost().SetTickHandler(nullptr);
    }
    TickSource(const TickSource&) = delete;
    TickSource& operator=(const TickSource&) = delete;

private:
    bool installed_;
};

// The phase runs to its end however early the key comes, which can be many seconds: from
// the first tick after the key the card panel and the hint line say that the run stops
// after this row, and how long that is.
void ShowStopComing(std::uint32_t ticksLeft) {
    if (!CurrentRunStatus().stopping) {
        platform::Host& host = platform::TheHost();
        DropNonKeyEvents(host);
        if (!host.EventPending()) return;
        SetStatusStopping();
    }
    if (!CurrentRunStatus().stopHint.empty()) return display::ShowHint(CurrentRunStatus().stopHint);
    // Tenths while they matter; whole seconds keep the longest phase within the line.
    const double seconds = ticksLeft / card::kTicksPerSecond;
    char line[64];
    std::snprintf(line, sizeof line, seconds < 1000 ? "USTAVITEV PO TEJ VRSTICI (%.1f s)" : "USTAVITEV PO TEJ VRSTICI (%.0f s)",
                  seconds);
    // Drawn only when it reads otherwise: above 1000 s that is once a second, not a tick.
    if (display::HintShown() != line) display::ShowHint(line);
}

}  // namespace

template <typename Row>
void RunSequence(textui::TStream& stream, const RowKind<Row>& kind) {
    TickSource ticks;
    Sequence<Row>(stream, kind).Run();
}

template void RunSequence(textui::TStream&, const RowKind<tables::GeneralRow>&);
template void RunSequence(textui::TStream&, const RowKind<tables::TrafficLightRow>&);
template void RunSequence(textui::TStream&, const RowKind<tables::MeasurementRow>&);

bool TestInputs(const InputCondition& condition, ExecutedRow& report) {
    if (condition.Present)
        SetStatusInputCondition(static_cast<std::uint8_t>(condition.InputMask), condition.CareMask);
    report.startMs = platform::TheHost().NowMs();
    report.inputs = card::ReadInputs();
    return InputsMatch(condition, report.inputs);
}

TimedPhase::TimedPhase(double seconds) : endTick_(EndTick(seconds)) {
    card::SetUptimeTicks(0);
    SetStatusTicksLeft(endTick_);
}

TimedPhase::~TimedPhase() { ClearStatusTicksLeft(); }

bool TimedPhase::Over() {
    // A request to quit cannot wait for the phase, nor a key pressed while the run stood
    // still to be stopped: the run goes on to its end row at once.
    if (platform::TheHost().QuitPending() || TakeKeyThatEndedPause()) return true;
    const std::uint32_t ticks = card::ReadUptimeTicks();
    if (ticks >= endTick_) return true;
    const std::uint32_t left = endTick_ - ticks;
    SetStatusTicksLeft(left);
    if (keyTestedAt_ != ticks) {
        keyTestedAt_ = ticks;
        ShowStopComing(left);
    }
    return false;
}

void TimedPhase::AwaitEnd() const {
    const std::uint32_t ticks = card::ReadUptimeTicks();
    AwaitTicks(ticks < endTick_ ? endTick_ - ticks : 1);
}

void AwaitTicks(std::uint32_t ticks) {
    platform::Host& host = platform::TheHost();
    const std::uint32_t before = card::ReadUptimeTicks();
    DropNonKeyEvents(host);
    if (card::ReadUptimeTicks() != before) return;
    host.SleepTicks(ticks);
}

void ReportRowCheck(const RowCheck& check) {
    platform::Host& host = platform::TheHost();
    for (const std::string& cause : check.Causes) {
        if (check.CausesOnCommentLine) display::ShowComment(cause);
        host.Delay(kFieldMessageWaitMs);
    }
    if (!check.HasError()) return;
    display::ShowComment(RowErrorLine(RowCounter, display::TextLineCapacity(display::CardWindow::Comment)));
    // The field messages went by in a millisecond: the cause stays where it can be read,
    // with what the key does, until the key comes.
    SetStatusRowError(check.Causes);
    const std::string hintBefore = display::HintShown();
    display::ShowHint(RowErrorHint(check, display::TextLineCapacity(display::CardWindow::Hint)));
    host.Sound(static_cast<std::uint16_t>(kRowErrorToneHz));
    // Tick by tick, so that a request to quit need not hear it out.
    for (std::uint32_t left = kRowErrorToneMs; left > 0 && !host.QuitPending();) {
        const std::uint32_t step = std::min(left, kTickPeriodMs);
        host.Delay(step);
        left -= step;
    }
    host.NoSound();
    while (!host.KeyPressed()) AwaitTicks(1);
    display::ShowHint(hintBefore);
    ClearStatusRowError();
}

void SetRowObserver(std::function<void(const ExecutedRow&)> observer) { rowObserver = std::move(observer); }

void InitRunners() {
    RowCounter = 1;
    returnRow = 0;
    callName.clear();
}

}  // namespace runner
