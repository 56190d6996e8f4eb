// dronvik run FILE [options]: a headless run on the simulated card in virtual time, one
// CSV line per executed row.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <system_error>

#include <unistd.h>

#include "card/card.h"
#include "card/ticks.h"
#include "cardsim/simulatedcard.h"
#include "cli/options.h"
#include "cli/tablefiles.h"
#include "cli/tool.h"
#include "display/graphics.h"
#include "graph/driverinstall.h"
#include "platform/cp852.h"
#include "platform/dos.h"
#include "platform/headless/headless_host.h"
#include "platform/keys.h"
#include "runner/measurementpoints.h"
#include "runner/runner.h"
#include "textui/stream.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

struct RunOptions {
    std::string table;
    double forSeconds = 10;
    std::optional<double> stopAt;
    std::uint8_t inputs = 0;
    double adcVolts = 0;
    std::string log, trace;

    double KeySeconds() const { return stopAt.value_or(forSeconds); }
};

template <typename T>
bool Store(const std::optional<T>& parsed, T& target) {
    if (parsed) target = *parsed;
    return parsed.has_value();
}

std::optional<RunOptions> ParseRunOptions(const Arguments& args, std::ostream& err) {
    if (args.empty()) return std::nullopt;
    RunOptions options;
    options.table = args[0];
    for (std::size_t i = 1; i < args.size(); i += 2) {
        const std::string& name = args[i];
        if (i + 1 >= args.size()) {
            err << name << ": needs a value\n";
            return std::nullopt;
        }
        const std::string& value = args[i + 1];
        bool valid = true;
        if (name == "--for") valid = Store(ParseNonNegative(value), options.forSeconds);
        else if (name == "--adc") valid = Store(ParseNonNegative(value), options.adcVolts);
        else if (name == "--inputs") valid = Store(ParseInputs(value), options.inputs);
        else if (name == "--stop-at") valid = (options.stopAt = ParseNonNegative(value)).has_value();
        else if (name == "--log") options.log = value;
        else if (name == "--trace") options.trace = value;
        else {
            err << name << ": no such option\n";
            return std::nullopt;
        }
        if (!valid) {
            err << name << ": not a value for it: " << value << '\n';
            return std::nullopt;
        }
    }
    return options;
}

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

// One line of the run log: a row the runner executed, with what the card held when it
// was done.
struct LoggedRow {
    std::uint32_t ms = 0;
    std::uint32_t row = 0;
    bool ran = false;
    std::uint8_t inputs = 0;
    std::optional<double> adcVolts;
    std::uint16_t outputs = 0;
    std::uint8_t relays = 0;
    std::uint16_t lamps = 0;
    double dacVolts = 0;
};

// Gathers the log from the runner's report of each row while it is installed.
class RunLogger {
public:
    explicit RunLogger(const cardsim::SimulatedCard& card) : card_(card) {
        runner::SetRowObserver([this](const runner::ExecutedRow& row) { Add(row); });
    }
    ~RunLogger() { runner::SetRowObserver(nullptr); }
    RunLogger(const RunLogger&) = delete;
    RunLogger& operator=(const RunLogger&) = delete;

    const std::vector<LoggedRow>& Rows() const { return rows_; }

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
    std::vector<LoggedRow> rows_;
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

std::string CsvText(std::string_view cp852) {
    const std::string text = platform::Cp852ToUtf8(cp852);
    if (text.find_first_of(",\"\n") == std::string::npos && !text.starts_with(' ') && !text.ends_with(' ')) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

std::string Formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
std::string Hex(const char* format, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string RunLog(const TableFile& table, const std::vector<LoggedRow>& rows) {
    const bool general = table.kind == tables::tkGeneral, traffic = table.kind == tables::tkTrafficLight;
    std::string csv = "time,row,comment,inputs,outputs,relays,lamps,dac,adc,ran\n";
    for (const LoggedRow& row : rows) {
        csv += Formatted("%.3f", row.ms / 1000.0) + ',' + std::to_string(row.row) + ',' +
               CsvText(CommentOf(table, row.row)) + ',' + Hex("0x%02X", row.inputs) + ',' +
               (general ? Hex("0x%03X", row.outputs) : "") + ',' + (traffic ? "" : Hex("0x%X", row.relays)) + ',' +
               (traffic ? Hex("0x%03X", row.lamps & 0x0333u) : "") + ',' +
               (traffic ? "" : Formatted("%.2f", row.dacVolts)) + ',' +
               (row.adcVolts ? Formatted("%.2f", *row.adcVolts) : "") + ',' + (row.ran ? '1' : '0') + '\n';
    }
    return csv;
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

int Run(const Arguments& args, std::ostream& out, std::ostream& err) {
    const auto options = ParseRunOptions(args, err);
    if (!options) return Usage(err);
    const auto table = ReadTable(options->table, err);
    if (!table) return kUnusable;

    RunDrive drive;
    if (!drive.Error().empty()) {
        err << drive.Error() << '\n';
        return kUnusable;
    }
    RunHost host;
    cardsim::SimulatedCard card;
    card.SetInputs(options->inputs);
    card.SetAnalogVolts(options->adcVolts);
    runner::MeasurementPoints points(card);
    const bool measuring = table->kind == tables::tkMeasurement;
    StopKey stopKey(host.Host(), measuring ? static_cast<platform::PortBus&>(points) : card,
                    static_cast<std::uint32_t>(options->KeySeconds() * 1000));
    host.Host().SetPorts(&stopKey);
    activeStopKey = &stopKey;
    host.Host().SetTickHandler(RunTick);

    display::InitDisplay();
    card::InitCardDriver();
    runner::InitRunners();
    card::RunTicks = 0;
    textui::TMemoryStream stream(table->bytes);
    points.Start();
    const RunLogger logger(card);
    RunTable(*table, stream);

    host.Host().SetTickHandler(nullptr);
    host.Host().SetPorts(nullptr);
    activeStopKey = nullptr;

    int code = kClean;
    const std::string log = RunLog(*table, logger.Rows());
    if (options->log.empty()) out << log;
    else if (!WriteWholeFile(options->log, log)) code = (err << options->log << ": cannot be written\n", kUnusable);
    if (!options->trace.empty() && !WriteWholeFile(options->trace, card.TraceCsv()))
        code = (err << options->trace << ": cannot be written\n", kUnusable);
    if (measuring && !points.WriteCsv(runner::MeasurementCsvPath(options->table)))
        code = (err << runner::MeasurementCsvPath(options->table) << ": cannot be written\n", kUnusable);
    return code;
}

}  // namespace cli
