/*
 * Carries out the command-line table tools and turns their outcome into an exit code.
 * RunTableCommand picks the tool by name and argument count; dump, check and run get their file
 * through ReadTable, which settles its kind, while load turns text into table bytes. A run sets up
 * its own drive, host and simulated card and lets the regular runner work on the table in memory.
 * Port accesses go from the host through StopKey, and for a measurement through MeasurementPoints
 * too, to the card, while RunLogger collects the rows for the CSV log.
 */
#include "app/commands.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <system_error>

#include <unistd.h>

#include "app/opentable.h"
#include "card/card.h"
#include "card/ticks.h"
#include "cardsim/simulatedcard.h"
#include "display/graphics.h"
#include "graph/driverinstall.h"
#include "platform/cp852.h"
#include "platform/dos.h"
#include "platform/headless/headless_host.h"
#include "platform/keys.h"
#include "runner/runner.h"
#include "runner/tablecheck.h"
#include "tables/rowrecord.h"
#include "tables/tablefile.h"
#include "tables/tabletext.h"
#include "textui/stream.h"

namespace app {

namespace {

namespace fs = std::filesystem;

constexpr int kClean = 0, kFindings = 1, kUnusable = 2;

constexpr std::string_view kUsage =
    "usage: dronvik dump FILE\n"
    "       dronvik load TEXT FILE\n"
    "       dronvik check FILE\n"
    "       dronvik run FILE [--for SECONDS] [--inputs HEX] [--adc VOLTS] [--stop-at SECONDS] [--log FILE]\n";

// Returns the exit code as well, so a caller can print the usage and leave in one statement.
int Usage(std::ostream& err) {
    err << kUsage;
    return kUnusable;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A read error midway counts as unreadable, so a truncated table is not taken for a whole one.
    if (in.bad()) return std::nullopt;
    return std::move(bytes).str();
}

// Writes beside the target and renames, so a failure never leaves a half-written file.
bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    const fs::path target(path);
    fs::path temporary = target;
    // The temporary file sits in the target's own folder, so the rename stays within one file
    // system. For T1.DAT it is named .T1.DAT.part.
    temporary.replace_filename("." + target.filename().string() + ".part");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so the test below also catches a disk that fills up at the
        // last moment.
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) fs::remove(temporary, error);
    return !error;
}

std::span<const std::uint8_t> AsBytes(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

tables::TableKind KindOfFolderOf(const std::string& path) {
    // The path is made absolute first because a bare name such as T1.DAT has no parent part; the
    // current folder then supplies the name.
    return tables::KindOfFolder(fs::absolute(fs::path(path)).parent_path().filename().string());
}

// A table file read whole with its kind: from its header, else from its folder.
struct TableFile {
    std::string bytes;
    tables::TableKind kind = tables::tkNone;
};

std::optional<TableFile> ReadTable(const std::string& path, std::ostream& err) {
    auto bytes = ReadWholeFile(path);
    if (!bytes) {
        err << path << ": cannot be read\n";
        return std::nullopt;
    }
    // The header decides before the folder, so a table copied elsewhere keeps its kind. The folder
    // is consulted only when the header names none.
    tables::TableKind kind = tables::KindOfHeader(AsBytes(*bytes));
    if (kind == tables::tkNone) kind = KindOfFolderOf(path);
    if (kind == tables::tkNone) {
        err << path << ": no table header, and not in a table folder (TABELA, SEMAFOR, MERITVE)\n";
        return std::nullopt;
    }
    // Later code works out row counts and offsets behind the header, so a file that ends inside it
    // is refused here, for all three tools that read tables.
    if (bytes->size() < tables::KindInfo(kind).HeaderLength) {
        err << path << ": shorter than the header of its kind\n";
        return std::nullopt;
    }
    return TableFile{std::move(*bytes), kind};
}

int Dump(const std::string& path, std::ostream& out, std::ostream& err) {
    const auto table = ReadTable(path, err);
    if (!table) return kUnusable;
    out << tables::DumpTable(AsBytes(table->bytes), table->kind);
    return kClean;
}

int Load(const std::string& textPath, const std::string& path, std::ostream& err) {
    const auto text = ReadWholeFile(textPath);
    if (!text) {
        err << textPath << ": cannot be read\n";
        return kUnusable;
    }
    const auto result = tables::LoadTable(*text);
    if (const auto* error = std::get_if<tables::LoadError>(&result)) {
        err << textPath << ':' << error->line << ": " << error->message << '\n';
        return kUnusable;
    }
    // The name is tested before anything is written, so a refused name leaves no file behind.
    if (!IsValidTableFileName(fs::path(path).filename().string())) {
        err << path << ": the workbench opens only names of up to 8 characters ending in .dat or .DAT\n";
        return kUnusable;
    }
    const auto& table = std::get<tables::LoadedTable>(result);
    // A kind that disagrees with the folder is only a warning: the file is still written and the
    // exit code stays 0. A folder that belongs to no kind gives no warning.
    if (const tables::TableKind folder = KindOfFolderOf(path); folder != tables::tkNone && folder != table.kind)
        err << path << ": warning: a " << tables::KindName(table.kind) << " table in the folder of "
            << tables::KindName(folder) << " tables\n";
    if (!WriteWholeFile(path, table.bytes)) {
        err << path << ": cannot be written\n";
        return kUnusable;
    }
    return kClean;
}

int Check(const std::string& path, std::ostream& out, std::ostream& err) {
    const auto table = ReadTable(path, err);
    if (!table) return kUnusable;
    const auto findings = runner::CheckTable(table->kind, AsBytes(table->bytes));
    for (const runner::Finding& finding : findings) {
        out << path << ':';
        // Row 0 stands for a finding about no particular row: row 12 prints as "FILE:12: message",
        // row 0 as "FILE: message".
        if (finding.row > 0) out << finding.row << ':';
        out << ' ' << platform::Cp852ToUtf8(finding.message) << '\n';
    }
    return findings.empty() ? kClean : kFindings;
}

// --- run ---------------------------------------------------------------------------

struct RunOptions {
    std::string table;
    double forSeconds = 10;
    std::optional<double> stopAt;
    std::uint8_t inputs = 0;
    double adcVolts = 0;
    std::string log, trace;

    // --stop-at wins over --for whatever their order on the command line; without either the key
    // comes at 10 s.
    double KeySeconds() const { return stopAt.value_or(forSeconds); }
};

std::optional<double> ParseNonNegative(const std::string& text) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "2s" fails. Writing !(value >= 0) also turns away NaN,
    // for which each comparison is false. The upper bound keeps the later conversion in range: 1e6
    // s is 1e9 ms, which fits 32 bits.
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size() || !(value >= 0) || value > 1e6)
        return std::nullopt;
    return value;
}

// Two hex digits at most, "0x" allowed in front: bit k-1 = input k.
std::optional<std::uint8_t> ParseInputs(std::string text) {
    // from_chars takes no "0x" in base 16, hence the erase. "0x05" becomes 5, bits 0 and 2, which
    // are inputs 1 and 3. The limit is on the value, so leading zeros do no harm, and a bare "0x"
    // is refused as empty.
    if (text.starts_with("0x") || text.starts_with("0X")) text.erase(0, 2);
    unsigned value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || result.ec != std::errc{} || result.ptr != text.data() + text.size() || value > 0xFF)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

// Leaves the target at its default when parsing failed and reports whether it succeeded, so the
// option chain needs a single error message for bad values.
template <typename T>
bool Store(const std::optional<T>& parsed, T& target) {
    if (parsed) target = *parsed;
    return parsed.has_value();
}

std::optional<RunOptions> ParseRunOptions(const std::vector<std::string>& args, std::ostream& err) {
    if (args.size() < 2) return std::nullopt;
    RunOptions options;
    options.table = args[1];
    // Options come in name and value pairs after the tool's name and the table, so the index moves
    // by two. When an option is repeated the last one counts.
    for (std::size_t i = 2; i < args.size(); i += 2) {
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
    // The earlier drive root is noted before the new one is mounted. The process id in the folder
    // name keeps runs going on at the same time apart.
    RunDrive()
        : previous_(platform::dos::DriveRoot()),
          root_(fs::temp_directory_path() / ("dronvik-run-" + std::to_string(getpid()))) {
        error_ = platform::dos::MountDriveC(root_);
        if (!error_.empty()) return;
        if (!graph::InstallDriverFiles("C:\\")) error_ = "cannot prepare a drive for the run in " + root_.string();
    }
    ~RunDrive() {
        // An earlier drive is mounted again before the folder is deleted, so C: does not point at
        // a folder that has gone.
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
    // TheHost() is asked only when a host is installed; otherwise null is remembered and put back.
    // The new host is installed in the constructor's body, when host_ is already built.
    RunHost() : previous_(platform::HostInstalled() ? &platform::TheHost() : nullptr) { platform::SetHost(&host_); }
    // Runs before host_ is destroyed, so the installed pointer never outlives the host it points
    // to.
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
    std::uint16_t row = 0;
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
        // The observer holds `this`, which is why the logger cannot be copied and takes the
        // observer away in its destructor.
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
        // Outputs, relays, lamps and D/A volts are read from the card at the moment of the report,
        // whereas inputs and A/D volts are those the runner itself used for the row.
        row.outputs = card_.Outputs();
        row.relays = card_.Relays();
        // The shift binds tighter than the |, so the high port fills bits 8 to 15: low 0x21 and
        // high 0x03 give 0x0321.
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
        // The access is finished before the clock is tested, so the key never changes the value
        // being read.
        PressOnTime();
        return value;
    }
    void Out(std::uint16_t port, std::uint8_t value) override {
        below_.Out(port, value);
        PressOnTime();
    }
    void PressOnTime() {
        // The key goes in once, at the first test at or after its time: with --stop-at 2.5 that is
        // the first access or tick from 2500 ms on.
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

// RunTick takes no arguments and finds the run's StopKey here. Run sets it before installing the
// tick handler and clears it after removing the handler.
StopKey* activeStopKey = nullptr;

void RunTick() {
    card::TickHandler();
    if (activeStopKey) activeStopKey->PressOnTime();
}

std::string CsvText(std::string_view cp852) {
    const std::string text = platform::Cp852ToUtf8(cp852);
    // Plain text goes out unchanged. A comma, quote, line feed or outer space calls for quoting,
    // and inner quotes are doubled: a"b becomes "a""b". Outer spaces are quoted because some
    // readers trim them.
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

std::uint16_t CommentField(tables::TableKind kind) {
    switch (kind) {
    case tables::tkGeneral: return static_cast<std::uint16_t>(tables::GeneralField::Komentar);
    case tables::tkTrafficLight: return static_cast<std::uint16_t>(tables::TrafficLightField::Komentar);
    default: return static_cast<std::uint16_t>(tables::MeasurementField::Komentar);
    }
}

// The comment of row `row` (1-based) as the file holds it; empty past the last row.
std::string_view CommentOf(const TableFile& table, std::uint16_t row) {
    const auto& info = tables::KindInfo(table.kind);
    const auto bytes = AsBytes(table.bytes);
    // Row 0 is refused first, since row - 1u below would wrap round to a huge offset.
    if (row == 0 || row > tables::RowCount(info, static_cast<std::int64_t>(bytes.size()))) return {};
    const auto record = bytes.subspan(static_cast<std::size_t>(tables::RowOffset(info, row - 1u)), info.RecordSize);
    return tables::FieldText(record, tables::FieldItem(table.kind, CommentField(table.kind)));
}

std::string RunLog(const TableFile& table, const std::vector<LoggedRow>& rows) {
    const bool general = table.kind == tables::tkGeneral, traffic = table.kind == tables::tkTrafficLight;
    std::string csv = "time,row,comment,inputs,outputs,relays,lamps,dac,adc,ran\n";
    for (const LoggedRow& row : rows) {
        // Columns that do not apply to the kind stay empty but keep their commas, so the ten
        // columns line up for all kinds. A general row at 1250 ms without an A/D reading may read
        // 1.250,3,text,0x05,0x00F,0x1,,2.50,,1. Traffic light rows fill lamps but not outputs,
        // relays or dac; measurement rows leave outputs and lamps empty. The mask 0x0333 keeps
        // bits 0, 1, 4 and 5 of each lamp port.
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

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto options = ParseRunOptions(args, err);
    if (!options) return Usage(err);
    const auto table = ReadTable(options->table, err);
    if (!table) return kUnusable;

    // The locals from here on are destroyed in reverse order, so the logger and the buses go
    // before the card, the card before the host, and the drive last.
    RunDrive drive;
    if (!drive.Error().empty()) {
        err << drive.Error() << '\n';
        return kUnusable;
    }
    RunHost host;
    cardsim::SimulatedCard card;
    card.SetInputs(options->inputs);
    card.SetAnalogVolts(options->adcVolts);
    MeasurementPoints points(card);
    const bool measuring = table->kind == tables::tkMeasurement;
    // The cast gives both branches the common type PortBus&, so StopKey refers to the real object
    // and not to a copy. Only a measurement has the point recorder in its chain.
    StopKey stopKey(host.Host(), measuring ? static_cast<platform::PortBus&>(points) : card,
                    static_cast<std::uint32_t>(options->KeySeconds() * 1000));
    // Ports and tick handler are in place before the modules are initialised, so port accesses
    // made during initialisation already go through the chain.
    host.Host().SetPorts(&stopKey);
    activeStopKey = &stopKey;
    host.Host().SetTickHandler(RunTick);

    display::InitDisplay();
    card::InitCardDriver();
    runner::InitRunners();
    card::RunTicks = 0;
    textui::TMemoryStream stream(table->bytes);
    // Started after initialisation, so readings made before the table runs are dropped and time 0
    // is the start of the run.
    points.Start();
    const RunLogger logger(card);
    RunTable(*table, stream);

    // The host must let go of the tick handler and the bus while stopKey still exists, since it
    // outlives that local.
    host.Host().SetTickHandler(nullptr);
    host.Host().SetPorts(nullptr);
    activeStopKey = nullptr;

    int code = kClean;
    // The log, trace and points are written independently: a failure of one sets exit code 2 but
    // the others are still attempted.
    const std::string log = RunLog(*table, logger.Rows());
    if (options->log.empty()) out << log;
    else if (!WriteWholeFile(options->log, log)) code = (err << options->log << ": cannot be written\n", kUnusable);
    if (!options->trace.empty() && !WriteWholeFile(options->trace, card.TraceCsv()))
        code = (err << options->trace << ": cannot be written\n", kUnusable);
    if (measuring && !points.WriteCsv(MeasurementCsvPath(options->table)))
        code = (err << MeasurementCsvPath(options->table) << ": cannot be written\n", kUnusable);
    return code;
}

}  // namespace

std::uint8_t MeasurementPoints::In(std::uint16_t port) {
    const std::uint8_t value = card_.In(port);
    // A point pairs the reading with the last byte sent to the D/A converter. Reads of other ports
    // pass through unrecorded.
    if (port == card::kPortAnalogIn) points_.push_back({platform::TheHost().NowMs() - startMs_, value, dac_});
    return value;
}

void MeasurementPoints::Out(std::uint16_t port, std::uint8_t value) {
    card_.Out(port, value);
    if (port == card::kPortAnalogOut) dac_ = value;
}

void MeasurementPoints::Start() {
    // dac_ is left alone: a value sent to the converter before the start still stands on the card
    // and belongs in the first points.
    startMs_ = platform::TheHost().NowMs();
    points_.clear();
}

bool MeasurementPoints::WriteCsv(const std::string& hostPath) const {
    std::string csv = "time,adc,dac\n";
    for (const Point& point : points_)
        csv += Formatted("%.3f", point.ms / 1000.0) + ',' + Formatted("%.2f", card::ByteToVolts(point.adc)) + ',' +
               Formatted("%.2f", card::ByteToVolts(point.dac)) + '\n';
    return WriteWholeFile(hostPath, csv);
}

std::string MeasurementCsvPath(const std::string& tablePath) {
    fs::path path(tablePath);
    const std::string extension = path.extension().string();
    // Only a lower-case .dat gives .csv; other extensions give .CSV, and a name without one gets
    // .CSV appended.
    path.replace_extension(extension == ".dat" ? ".csv" : ".CSV");
    return path.string();
}

bool IsTableCommand(std::string_view word) {
    // These words have to match the ones RunTableCommand dispatches on; a word missing here is not
    // recognised as a tool.
    return word == "dump" || word == "load" || word == "check" || word == "run";
}

int RunTableCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return Usage(err);
    const std::string& command = args[0];
    // The counts include the tool's name. run is passed on with any count, because ParseRunOptions
    // checks its arguments; what matches no line here ends in the usage text and exit code 2.
    if (command == "dump" && args.size() == 2) return Dump(args[1], out, err);
    if (command == "load" && args.size() == 3) return Load(args[1], args[2], err);
    if (command == "check" && args.size() == 2) return Check(args[1], out, err);
    if (command == "run") return Run(args, out, err);
    return Usage(err);
}

}  // namespace app
