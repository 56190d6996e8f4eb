#include "cli/simulation.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <system_error>

#include <unistd.h>

#include "card/card.h"
#include "card/ticks.h"
#include "cli/figure.h"
#include "cli/tablestream.h"
#include "display/graphics.h"
#include "graph/driverinstall.h"
#include "graph/graph.h"
#include "platform/dos.h"
#include "platform/headless/headless_host.h"
#include "platform/keys.h"
#include "platform/numbers.h"
#include "runner/measurementpoints.h"
#include "runner/rowdecode.h"
#include "runner/runner.h"
#include "tables/real6.h"
#include "tables/rowrecord.h"
#include "tables/tabletext.h"
#include "textui/stream.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

// A drive C: of its own for the run, holding the graphics driver file that the process
// screens load; the drive mounted before comes back afterwards.
class RunDrive {
public:
    RunDrive()
        : previous_(platform::dos::DriveRoot()),
          root_(fs::temp_directory_path() / ("dronvik-run-" + std::to_string(getpid()))) {
        error_ = platform::dos::MountDriveC(root_);
        if (!error_.empty()) return;
        if (!graph::InstallDriverFiles("C:\\")) error_ = "cannot prepare a drive for the run in " + root_.string();
    }
    ~RunDrive() {
        if (!previous_.empty()) platform::dos::MountDriveC(previous_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    RunDrive(const RunDrive&) = delete;
    RunDrive& operator=(const RunDrive&) = delete;

    const std::string& Error() const { return error_; }

private:
    fs::path previous_, root_;
    std::string error_;
};

// The process screen is drawn for no one in a tool's run: nearly all of a row's time
// went into drawing lamps and comment lines into a framebuffer nobody looks at.
class DrawingDiscarded {
public:
    DrawingDiscarded() { graph::SetDrawing(graph::Output::Discarded); }
    ~DrawingDiscarded() { graph::SetDrawing(graph::Output::Shown); }
    DrawingDiscarded(const DrawingDiscarded&) = delete;
    DrawingDiscarded& operator=(const DrawingDiscarded&) = delete;
};

// The run's own host; the one installed before comes back afterwards.
class RunHost {
public:
    RunHost() : previous_(platform::HostInstalled() ? &platform::TheHost() : nullptr) { platform::SetHost(&host_); }
    ~RunHost() { platform::SetHost(previous_); }
    RunHost(const RunHost&) = delete;
    RunHost& operator=(const RunHost&) = delete;

    platform::HeadlessHost& Host() { return host_; }

private:
    platform::HeadlessHost host_{platform::HeadlessHost::Clock::Virtual};
    platform::Host* previous_;
};

// Hands each row the runner reports to the sink while it is installed.
class RunLogger {
public:
    RunLogger(const cardsim::SimulatedCard& card, const RowSink& sink) : card_(card), sink_(sink) {
        runner::SetRowObserver([this](const runner::ExecutedRow& row) { Add(row); });
    }
    ~RunLogger() { runner::SetRowObserver(nullptr); }
    RunLogger(const RunLogger&) = delete;
    RunLogger& operator=(const RunLogger&) = delete;

private:
    void Add(const runner::ExecutedRow& executed) {
        LoggedRow row;
        row.ms = executed.startMs;  // the run's host is new: its clock starts with the run, as the trace's
        row.row = executed.row;
        // The runner names a subroutine's first row "PODPROGRAM"; in the file it has the
        // name of the call that entered it.
        const bool entered = lastCallRan_ && executed.comment == "PODPROGRAM";
        row.comment = entered ? lastCall_ : std::string(executed.comment);
        lastCallRan_ = executed.actionsRan && runner::IsCall(executed.comment) && !runner::IsSubroutineEnd(executed.comment);
        if (lastCallRan_) lastCall_ = executed.comment;
        row.ran = executed.actionsRan;
        row.inputs = executed.inputs;
        row.adcVolts = executed.analogVolts;
        row.outputs = card_.Outputs();
        row.relays = card_.Relays();
        row.lamps = static_cast<std::uint16_t>(card_.OutputLatch(card::kPortOutputsLow) |
                                               card_.OutputLatch(card::kPortOutputsHigh) << 8);
        row.dacVolts = card_.DacVolts();
        if (sink_) sink_(row);
    }

    const cardsim::SimulatedCard& card_;
    const RowSink& sink_;
    bool lastCallRan_ = false;
    std::string lastCall_;
};

// Plays the run's events once their time has come (the stop key among them), tested
// before every card access and at every tick: between accesses time passes only in the
// waits of timed phases, which tick. It counts the run's ticks, and notes for the record
// the tick of each access and the switches as set.
class EventPlayer final : public platform::PortBus {
public:
    EventPlayer(platform::HeadlessHost& host, cardsim::SimulatedCard& card, PortBus& below,
                std::vector<TimedEvent> events, RunRecord& record, bool traced)
        : host_(host), card_(card), below_(below), events_(std::move(events)), record_(record), traced_(traced) {
        record_.inputs.push_back({0, card_.Inputs(), 0});
    }

    std::uint8_t In(std::uint16_t port) override {
        Access();
        return below_.In(port);
    }
    void Out(std::uint16_t port, std::uint8_t value) override {
        Access();
        below_.Out(port, value);
    }
    void Tick() {
        ++ticks_;
        PlayDue();
    }
    // An event may fall due at any tick, so ticks come one by one until all have played.
    bool ManyTicks(std::uint64_t ticks) {
        if (next_ != events_.size() || !card::ManyTicksHandler(ticks)) return false;
        ticks_ += ticks;
        return true;
    }

private:
    void Access() {
        PlayDue();
        if (traced_) record_.ticks.push_back(ticks_);
    }
    void PlayDue() {
        for (; next_ < events_.size() && events_[next_].ms <= host_.NowMs(); ++next_) {
            if (!events_[next_].change) {
                host_.PushKey(platform::kbEsc);
                continue;
            }
            events_[next_].change(card_);
            if (card_.Inputs() != record_.inputs.back().switches)
                record_.inputs.push_back({events_[next_].ms, card_.Inputs(), events_[next_].line});
        }
    }

    platform::HeadlessHost& host_;
    cardsim::SimulatedCard& card_;
    PortBus& below_;
    std::vector<TimedEvent> events_;
    std::size_t next_ = 0;
    std::uint64_t ticks_ = 0;
    RunRecord& record_;
    bool traced_;
};

EventPlayer* activePlayer = nullptr;

void RunTick() {
    card::TickHandler();
    if (activePlayer) activePlayer->Tick();
}

bool RunManyTicks(std::uint64_t ticks) { return activePlayer ? activePlayer->ManyTicks(ticks) : card::ManyTicksHandler(ticks); }

// The scenario's events and the stop key at its time, in time order.
std::vector<TimedEvent> EventsOf(const RunSettings& settings) {
    std::vector<TimedEvent> events = settings.events;
    const auto later = std::upper_bound(events.begin(), events.end(), settings.keyMs,
                                        [](std::uint32_t ms, const TimedEvent& event) { return ms < event.ms; });
    events.insert(later, TimedEvent{settings.keyMs, {}});
    return events;
}

// A measuring phase reads the converter all through its time, so that a damaged row's ČAS
// of years (the runner times up to the tick counter's last count) would take as long to
// simulate. Such a table is refused before it runs, as `check` reports the row.
std::string UnrunnableMeasuringPhase(const TableFile& table, textui::TStream& stream) {
    if (table.kind != tables::tkMeasurement) return {};
    const tables::TemplateItem& field = tables::MeasurementRow::Item(tables::MeasurementField::Cas);
    const std::int32_t header = tables::kMeasurementTable.HeaderLength;
    const std::int32_t size = stream.GetSize();
    tables::MeasurementRow row;
    stream.Seek(header);
    for (std::int32_t r = 0; stream.status == textui::stOk &&
                             header + (r + 1) * static_cast<std::int32_t>(row.kSize) <= size; ++r) {
        stream.Read(row.bytes.data(), row.kSize);
        const std::string seconds = tables::FormatFixed(row.Value(tables::MeasurementField::Cas), 0, field.Decimals);
        if (std::string misfit = tables::NumberMisfit(seconds, field); !misfit.empty())
            return table.path + ":" + std::to_string(r + 1) + ": ČAS " + seconds + " " + misfit +
                   ": a measuring phase that long cannot be run";
    }
    stream.Reset();
    return {};
}

void RunTable(const TableFile& table, textui::TStream& stream) {
    switch (table.kind) {
    case tables::tkGeneral: runner::RunGeneralTable(stream); break;
    case tables::tkTrafficLight: runner::RunTrafficLightTable(stream); break;
    case tables::tkMeasurement: runner::RunMeasurementTable(stream); break;
    default: break;
    }
}

}  // namespace

namespace {

// "16 s", "2.5 s", as the user would type them.
std::string SecondsText(std::uint32_t ms) { return platform::ShortestFixed(ms / 1000.0) + " s"; }

// The run of `scenario`: the stop key at its first stop, or at --for when that comes first or
// it has none; without either at the default. An event after that would never play: it is
// an error of its line.
std::optional<RunSettings> ScenarioRun(const RunSettings& base, bool forGiven, const std::string& path,
                                       ParsedScenario scenario, std::string& problem) {
    RunSettings settings = base;
    settings.scenario = path;
    const auto stop = std::find_if(scenario.events.begin(), scenario.events.end(),
                                   [](const TimedEvent& event) { return !event.change; });
    std::string end = SecondsText(base.keyMs) + (forGiven ? " (--for)" : ": give --for, or end the scenario with a stop");
    if (stop != scenario.events.end() && (!forGiven || stop->ms <= base.keyMs)) {
        settings.keyMs = stop->ms;
        end = "the stop of line " + std::to_string(stop->line);
        scenario.events.erase(stop);
    }
    for (TimedEvent& event : scenario.events) {
        if (event.ms > settings.keyMs) {
            problem = path + ":" + std::to_string(event.line) + ": " + SecondsText(event.ms) +
                      " is after the run's end at " + end;
            return std::nullopt;
        }
        settings.events.push_back(std::move(event));
    }
    return settings;
}

}  // namespace

std::optional<std::vector<RunSettings>> TakeRunSettings(const ToolInfo& tool, const Invocation& given,
                                                        std::ostream& err) {
    if (given.Has("--for") && given.Has("--stop-at")) {
        err << Prefix(tool) << "--for and --stop-at both say when the run ends: give one\n";
        return std::nullopt;
    }
    constexpr NumberRange kSeconds{0, 1e6, "s"}, kVolts{0, 12, "V"};
    const std::string_view forOption = given.Has("--stop-at") ? "--stop-at" : "--for";
    const auto keySeconds = NumberOption(tool, given, forOption, kSeconds, 10, err);
    const auto inputs = keySeconds ? InputsOption(tool, given, "--inputs", 0, err) : std::nullopt;
    const auto adc = inputs ? NumberOption(tool, given, "--adc", kVolts, 0, err) : std::nullopt;
    if (!adc) return std::nullopt;
    if (const std::string* chart = given.Value("--chart"); chart && !FigurePathProblem(*chart).empty()) {
        err << Prefix(tool) << FigurePathProblem(*chart) << '\n';
        return std::nullopt;
    }
    RunSettings base;
    base.keyMs = static_cast<std::uint32_t>(*keySeconds * 1000);
    base.inputs = *inputs;
    base.adcVolts = *adc;
    const std::vector<std::string> paths = given.Values("--scenario");
    if (paths.empty()) return std::vector<RunSettings>{base};
    std::vector<RunSettings> runs;
    for (const std::string& path : paths) {
        std::string problem;
        const auto text = ReadWholeFile(path, problem);
        if (!text) {
            err << Prefix(tool) << problem << '\n';
            return std::nullopt;
        }
        ScenarioError error;
        auto scenario = ParseScenario(*text, error);
        if (!scenario) {
            err << path << ':' << error.line << ": " << error.message << '\n';
            return std::nullopt;
        }
        auto run = ScenarioRun(base, given.Has(forOption), path, std::move(*scenario), problem);
        if (!run) {
            err << problem << '\n';
            return std::nullopt;
        }
        runs.push_back(std::move(*run));
    }
    return runs;
}

std::optional<RunRecord> SimulateRun(const TableFile& table, const RunSettings& settings, const RowSink& sink,
                                     std::string& problem) {
    RunDrive drive;
    if (!drive.Error().empty()) {
        problem = drive.Error();
        return std::nullopt;
    }
    TableFileStream stream(table.path);
    if (stream.status != textui::stOk) {
        problem = "cannot read " + table.path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (problem = UnrunnableMeasuringPhase(table, stream); !problem.empty()) return std::nullopt;
    RunHost host;
    const DrawingDiscarded discarded;
    cardsim::SimulatedCard card(settings.trace ? cardsim::Tracing::On : cardsim::Tracing::Off);
    card.SetInputs(settings.inputs);
    card.SetAnalogVolts(settings.adcVolts);
    runner::MeasurementPoints points(card, settings.points);
    const bool measuring = table.kind == tables::tkMeasurement;
    RunRecord record;
    EventPlayer player(host.Host(), card, measuring ? static_cast<platform::PortBus&>(points) : card,
                       EventsOf(settings), record, settings.trace);
    host.Host().SetPorts(&player);
    activePlayer = &player;
    host.Host().SetTickHandler(RunTick, RunManyTicks);

    display::InitDisplay();
    card::InitCardDriver();
    runner::InitRunners();
    card::RunTicks = 0;
    points.Start();
    {
        const RunLogger logger(card, sink);
        RunTable(table, stream);
    }
    host.Host().SetTickHandler(nullptr);
    host.Host().SetPorts(nullptr);
    activePlayer = nullptr;

    record.trace = card.Trace();
    return record;
}

}  // namespace cli
