#include "cli/simulation.h"

#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "card/card.h"
#include "card/ticks.h"
#include "display/graphics.h"
#include "graph/driverinstall.h"
#include "platform/dos.h"
#include "platform/headless/headless_host.h"
#include "platform/keys.h"
#include "runner/measurementpoints.h"
#include "runner/runner.h"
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

// Gathers the log into `rows` from the runner's report of each row while it is installed.
class RunLogger {
public:
    RunLogger(const cardsim::SimulatedCard& card, std::vector<LoggedRow>& rows) : card_(card), rows_(rows) {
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
        row.ran = executed.actionsRan;
        row.inputs = executed.inputs;
        row.adcVolts = executed.analogVolts;
        row.outputs = card_.Outputs();
        row.relays = card_.Relays();
        row.lamps = static_cast<std::uint16_t>(card_.OutputLatch(card::kPortOutputsLow) |
                                               card_.OutputLatch(card::kPortOutputsHigh) << 8);
        row.dacVolts = card_.DacVolts();
        rows_.push_back(row);
    }

    const cardsim::SimulatedCard& card_;
    std::vector<LoggedRow>& rows_;
};

// Presses the stop key once its time has come, tested at every card access and tick:
// between accesses time passes only in the waits of timed phases, which tick.
class StopKey final : public platform::PortBus {
public:
    StopKey(platform::HeadlessHost& host, PortBus& below, std::uint32_t keyMs)
        : host_(host), below_(below), keyMs_(keyMs) {}

    std::uint8_t In(std::uint16_t port) override {
        const std::uint8_t value = below_.In(port);
        PressOnTime();
        return value;
    }
    void Out(std::uint16_t port, std::uint8_t value) override {
        below_.Out(port, value);
        PressOnTime();
    }
    void PressOnTime() {
        if (pressed_ || host_.NowMs() < keyMs_) return;
        pressed_ = true;
        host_.PushKey(platform::kbEsc);
    }

private:
    platform::HeadlessHost& host_;
    PortBus& below_;
    std::uint32_t keyMs_;
    bool pressed_ = false;
};

StopKey* activeStopKey = nullptr;

void RunTick() {
    card::TickHandler();
    if (activeStopKey) activeStopKey->PressOnTime();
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

std::optional<RunRecord> SimulateRun(const TableFile& table, const RunSettings& settings, std::string& problem) {
    RunDrive drive;
    if (!drive.Error().empty()) {
        problem = drive.Error();
        return std::nullopt;
    }
    RunHost host;
    cardsim::SimulatedCard card;
    card.SetInputs(settings.inputs);
    card.SetAnalogVolts(settings.adcVolts);
    runner::MeasurementPoints points(card);
    const bool measuring = table.kind == tables::tkMeasurement;
    StopKey stopKey(host.Host(), measuring ? static_cast<platform::PortBus&>(points) : card, settings.keyMs);
    host.Host().SetPorts(&stopKey);
    activeStopKey = &stopKey;
    host.Host().SetTickHandler(RunTick);

    display::InitDisplay();
    card::InitCardDriver();
    runner::InitRunners();
    card::RunTicks = 0;
    textui::TMemoryStream stream(table.bytes);
    points.Start();
    RunRecord record;
    {
        const RunLogger logger(card, record.rows);
        RunTable(table, stream);
    }
    host.Host().SetTickHandler(nullptr);
    host.Host().SetPorts(nullptr);
    activeStopKey = nullptr;

    record.trace = card.Trace();
    record.points = points.Points();
    return record;
}

}  // namespace cli
