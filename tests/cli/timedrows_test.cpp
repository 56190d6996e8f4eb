// Timed rows in `dronvik run`: the log and the card trace of runs through timed phases,
// against the ones recorded in tests/cli/traces (DRONVIK_RECORD_TRACES=1 writes them
// anew), and rows longer than the tick counter can time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <unistd.h>

#include "cli/commands.h"
#include "tables/rowrecord.h"
#include "tables/tabletext.h"

namespace cli {
namespace {

namespace fs = std::filesystem;
using tables::GeneralField;
using tables::TrafficLightField;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The bytes of a table file.
std::string Sample(const std::string& relative) {
    auto loaded = tables::LoadTable(ReadFile(fs::path(DRONVIK_SAMPLES_DIR) / relative));
    const auto* table = std::get_if<tables::LoadedTable>(&loaded);
    if (!table) ADD_FAILURE() << relative << " does not load";
    return table ? table->bytes : std::string();
}

template <typename Row>
std::string Table(tables::TableKind kind, std::initializer_list<Row> rows) {
    std::string bytes(tables::KindInfo(kind).FileHeader);
    for (const Row& row : rows) bytes.append(row.bytes.begin(), row.bytes.end());
    return bytes;
}

tables::GeneralRow General(double seconds, std::string_view comment, GeneralField on = GeneralField::R1) {
    tables::GeneralRow row;
    row.SetValue(GeneralField::Cas, seconds);
    row.SetText(GeneralField::Komentar, comment);
    row.SetText(on, on == GeneralField::M1 ? "1L" : "1");
    return row;
}

tables::TrafficLightRow Lamps(double seconds, std::string_view comment, TrafficLightField on) {
    tables::TrafficLightRow row;
    row.SetValue(TrafficLightField::Cas, seconds);
    row.SetText(TrafficLightField::Komentar, comment);
    row.SetText(on, "1");
    return row;
}

// The end row reads the A/D input, and runs only with input 1 on: the log then shows what
// the scenario did meanwhile.
tables::GeneralRow GeneralEnd() {
    tables::GeneralRow row;
    row.SetText(GeneralField::Komentar, "KONEC");
    row.SetText(GeneralField::ADvh, "1");
    row.SetValue(GeneralField::Zg, 12);
    return row;
}

tables::TrafficLightRow TrafficLightEnd() {
    tables::TrafficLightRow row = Lamps(0, "KONEC", TrafficLightField::RD1);
    row.SetText(TrafficLightField::V1, "1");
    return row;
}

// The stop key's time, the scenario, the A/D input and the switches of a run.
struct Settings {
    double keySeconds;
    std::string scenario = {};
    double adcVolts = 0;
    const char* inputs = "00";
};

struct TimedRun {
    const char* name;  // of its files in tests/cli/traces
    std::string table;
    Settings settings;
};

// Runs through timed phases of every kind: with and without a pending stop key, with
// motors, scenario events during a phase, times that are no whole number of ticks.
std::vector<TimedRun> TimedRuns() {
    using tables::tkGeneral, tables::tkTrafficLight;
    return {
        {"crpalka", Sample("TABELA/CRPALKA.txt"), Settings{12}},
        {"crpalka-mixer", Sample("TABELA/CRPALKA.txt"), Settings{12, {}, 6, "01"}},
        {"crpalka-stop-in-motor-row", Sample("TABELA/CRPALKA.txt"), Settings{3.3, {}, 6}},
        {"prehod-button", Sample("SEMAFOR/PREHOD.txt"), Settings{20, {}, 0, "01"}},
        {"prehod-scenario", Sample("SEMAFOR/PREHOD.txt"), Settings{100, "2.5 inputs 01\n4 inputs 00\n13.3 stop"}},
        {"krivulja-lag", Sample("MERITVE/KRIVULJA.txt"), Settings{4.5, "0 adc-source lag 2"}},
        {"general-fractions",
         Table<tables::GeneralRow>(tkGeneral, {General(0.05, "PETINKA", GeneralField::I1), General(0.1, "DESETINKA", GeneralField::I2),
                                               General(1.234, "CAS", GeneralField::I3), General(0.06, "MOTOR", GeneralField::M1), GeneralEnd()}),
         Settings{5, "0.5 inputs 01"}},
        {"general-long-after-stop",
         Table<tables::GeneralRow>(tkGeneral, {General(0.3, "KRATKA", GeneralField::I1), General(600, "DOLGA", GeneralField::I2), GeneralEnd()}),
         Settings{400, "0.2 inputs 01\n100 adc-source lag 5\n300 adc 5"}},
        {"general-long-repeated",
         Table<tables::GeneralRow>(tkGeneral, {General(30, "TRIDESET", GeneralField::I4), GeneralEnd()}), Settings{50, "50 inputs 01"}},
        {"general-motor-after-stop",
         Table<tables::GeneralRow>(tkGeneral, {General(20, "MOTOR", GeneralField::M1), GeneralEnd()}), Settings{0.5}},
        {"trafficlight-long-after-stop",
         Table<tables::TrafficLightRow>(tkTrafficLight, {Lamps(0.7, "RUMENA", TrafficLightField::RU1), Lamps(250, "ZELENA", TrafficLightField::ZE1), TrafficLightEnd()}),
         Settings{200, "100 inputs 01"}},
    };
}

// A folder of its own for the tables, scenarios and outputs of `dronvik run`.
class TimedRows : public ::testing::Test {
protected:
    TimedRows() : folder_(fs::temp_directory_path() / ("dronvik-timedrows-" + std::to_string(getpid()))) {
        fs::create_directories(folder_);
    }
    ~TimedRows() override { fs::remove_all(folder_); }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    // Runs `table` with the stop key at `settings.keySeconds`, the log and the trace into
    // run.csv and trace.csv.
    void Run(const std::string& table, const Settings& settings) {
        std::ofstream(Path("TABELA.DAT"), std::ios::binary) << table;
        std::ostringstream key, adc, out, err;
        key << settings.keySeconds;
        adc << settings.adcVolts;
        std::vector<std::string> args = {"run", Path("TABELA.DAT"), "--log", Path("run.csv"), "--trace", Path("trace.csv"),
                                         "--for", key.str(), "--adc", adc.str(), "--inputs", settings.inputs};
        if (!settings.scenario.empty()) {
            std::ofstream(Path("scenario.txt")) << settings.scenario;
            args.insert(args.end(), {"--scenario", Path("scenario.txt")});
        }
        ASSERT_EQ(RunTool(args, out, err), 0) << err.str();
    }

private:
    fs::path folder_;
};

TEST_F(TimedRows, RunAsRecorded) {
    const fs::path traces = fs::path(DRONVIK_TRACES_DIR);
    const bool record = std::getenv("DRONVIK_RECORD_TRACES") != nullptr;
    for (const TimedRun& run : TimedRuns()) {
        SCOPED_TRACE(run.name);
        Run(run.table, run.settings);
        const std::string log = ReadFile(Path("run.csv")), trace = ReadFile(Path("trace.csv"));
        const fs::path logFile = traces / (std::string(run.name) + ".log.csv");
        const fs::path traceFile = traces / (std::string(run.name) + ".trace.csv");
        if (record) {
            std::ofstream(logFile, std::ios::binary) << log;
            std::ofstream(traceFile, std::ios::binary) << trace;
            continue;
        }
        EXPECT_EQ(log, ReadFile(logFile));
        EXPECT_EQ(trace, ReadFile(traceFile));
    }
}

// A crafted file's row of 5e7 s, or of more than the tick counter can time, with the stop
// key a second in: `dronvik run` returns at once with the row's end at its last tick and the
// end row after it (ctest's time limit fails a run that takes the ticks one by one).
TEST_F(TimedRows, ALongRowEndsAtItsLastTickAtOnce) {
    struct LongRow {
        double seconds;
        std::uint64_t endTick;  // of the run's ticks: the row's phase starts before the first
    };
    for (const LongRow& row : {LongRow{5e7, 910'000'001}, LongRow{1e9, 999'999'999}}) {
        SCOPED_TRACE(row.seconds);
        Run(Table<tables::GeneralRow>(tables::tkGeneral, {General(row.seconds, "DOLGA"), GeneralEnd()}), Settings{1});
        // The log's and the trace's milliseconds are 32-bit: they wrap after 49.7 days.
        const auto endMs = static_cast<std::uint32_t>(row.endTick * 10'000 / 182);
        char end[32];
        std::snprintf(end, sizeof end, "%u.%03u,2,KONEC,", endMs / 1000, endMs % 1000);
        const std::string log = ReadFile(Path("run.csv"));
        EXPECT_NE(log.find("\n0.009,1,DOLGA,"), std::string::npos) << log;
        EXPECT_NE(log.find(std::string("\n") + end), std::string::npos) << log;
        EXPECT_NE(ReadFile(Path("trace.csv")).find(std::to_string(endMs) + ",in,0x252,0x00\n"), std::string::npos);
    }
}

}  // namespace
}  // namespace cli
