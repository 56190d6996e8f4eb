// Every way out of the program keeps what was typed: the row being edited is in its file
// and the program ends cleanly, whether it is told to quit by a key, the window, the end of
// a script or a signal, and whatever prompt or dialog is open at the time.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <ostream>

#include "scenarios/scenario.h"
#include "tables/rowrecord.h"
#include "tables/tablekinds.h"

namespace scenarios {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Long enough to tell a program that does not end from a slow machine.
constexpr auto kEndLimit = 30s;
// Keeps a real-time program waiting until the test has sent its signal.
const std::string kAwaitSignal = "screen ready.txt\nwait 600000\n";

struct Kind {
    const char* name;
    tables::TableKind kind;
    const char* folder;
    const char* open;  // script lines from the desktop to row 1 of a new table PROBA
    std::string (*rowWithTime7)();
};

template <class Row, auto kTimeField>
std::string RowWithTime7() {
    Row row{};
    row.SetValue(kTimeField, 7.0);
    return {row.bytes.begin(), row.bytes.end()};
}

const Kind kKinds[] = {
    {"General", tables::tkGeneral, "TABELA", "F1\n\"PROBA\"\nEnter\n",
     RowWithTime7<tables::GeneralRow, tables::GeneralField::Cas>},
    {"TrafficLight", tables::tkTrafficLight, "SEMAFOR", "F2\n\"PROBA\"\nEnter\nEnter\n",
     RowWithTime7<tables::TrafficLightRow, tables::TrafficLightField::Cas>},
    {"Measurement", tables::tkMeasurement, "MERITVE", "Alt-M\nEnter\n\"PROBA\"\nEnter\n",
     RowWithTime7<tables::MeasurementRow, tables::MeasurementField::Cas>},
};

struct Way {
    const char* name;
    const char* scriptEnd;  // what the script does after typing
    int signal;             // sent once the script is waiting; 0: none
};

const Way kWays[] = {
    {"AltX", "Alt-X\n", 0},
    {"CloseRequest", "close\n", 0},
    {"ScriptEnd", "", 0},
    {"Sigterm", nullptr, SIGTERM},
    {"Sigint", nullptr, SIGINT},
    {"Sighup", nullptr, SIGHUP},
};

struct QuitCase {
    Kind kind;
    Way way;
    friend void PrintTo(const QuitCase& c, std::ostream* out) { *out << c.kind.name << c.way.name; }
};

class Quitting : public Scenario {
protected:
    // Plays `script`; a signal case runs in real time and gets its signal once the script
    // has written ready.txt.
    RunResult Quit(const std::string& script, int signal, std::optional<std::uintmax_t> fileSizeLimit = std::nullopt) {
        if (!signal) return Run(script);
        auto program = Start(script + kAwaitSignal, fileSizeLimit);
        EXPECT_TRUE(AwaitOut("ready.txt", kEndLimit)) << "the script never got to the wait";
        program->Signal(signal);
        const auto result = program->Wait(kEndLimit);
        EXPECT_TRUE(result) << "the program did not end after the signal";
        return result.value_or(RunResult{});
    }
};

class QuittingTest : public Quitting, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuittingTest, WritesTheRowBeingEditedAndEndsCleanly) {
    const auto& [kind, way] = GetParam();
    const auto result = Quit(std::string("Enter\n") + kind.open + "Home\n\"7\"\n" + (way.scriptEnd ? way.scriptEnd : ""),
                             way.signal);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors, "");
    const std::string file = ReadFile(DriveC() / "DRONVIK" / kind.folder / "PROBA.DAT");
    EXPECT_EQ(file, std::string(tables::KindInfo(kind.kind).FileHeader) + kind.rowWithTime7());
}

std::vector<QuitCase> AllQuitCases() {
    std::vector<QuitCase> cases;
    for (const Kind& kind : kKinds)
        for (const Way& way : kWays) cases.push_back({kind, way});
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Ways, QuittingTest, ::testing::ValuesIn(AllQuitCases()),
                         [](const auto& test) { return std::string(test.param.kind.name) + test.param.way.name; });

// A signal still ends the program while something waits for an answer.
struct ModalCase {
    const char* name;
    const char* open;    // from the typed row 1 to the open prompt or dialog
    const char* shows;   // what the screen shows meanwhile
    bool rowWritten;     // the typed row reached the file
    friend void PrintTo(const ModalCase& c, std::ostream* out) { *out << c.name; }
};

// A general table of this many rows, with the file size limit at its size, so that adding
// a row fails (and the screen dumps still fit).
constexpr std::size_t kRowsUpToTheLimit = 100;

const ModalCase kModalCases[] = {
    {"FileDialog", "Home\n\"7\"\nF1\n", "PROGRAMSKA SEKVENCNA DATOTEKA", true},
    {"MessageBox", "Home\n\"7\"\nF8\n", "Shrani programsko tabelo", true},
    {"DeviceErrorPrompt", "Ctrl-PgDn\n\"7\"\nUp\n", "Device access error", false},
    // The row fails only as the program ends; the prompt then gets the signal's answer.
    {"DeviceErrorAtTheEnd", "Ctrl-PgDn\n\"7\"\n", "Add/100", false},
};

class SignalWhileModalTest : public Quitting, public ::testing::WithParamInterface<ModalCase> {};

TEST_P(SignalWhileModalTest, EndsTheProgramAfterWritingWhatCanBeWritten) {
    const ModalCase& c = GetParam();
    const auto& info = tables::kGeneralTable;
    const fs::path table = DriveC() / "DRONVIK" / "TABELA" / "PROBA.DAT";
    // A first run makes drive C: with its help and driver files, which the limit would stop.
    ASSERT_EQ(Run("").exitCode, 0);
    const std::string rows(kRowsUpToTheLimit * info.RecordSize, '\0');
    std::ofstream(table, std::ios::binary) << info.FileHeader << rows;

    const auto result =
        Quit(std::string("Enter\nF1\n\"PROBA\"\nEnter\n") + c.open, SIGTERM, info.HeaderLength + rows.size());

    EXPECT_TRUE(Shows(ScreenLines("ready.txt"), c.shows));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors, "");
    std::string expected = std::string(info.FileHeader) + rows;
    if (c.rowWritten) expected.replace(info.HeaderLength, info.RecordSize, RowWithTime7<tables::GeneralRow, tables::GeneralField::Cas>());
    const std::string file = ReadFile(table);
    EXPECT_EQ(file.size(), expected.size());
    EXPECT_TRUE(file == expected) << "the rows differ";
}

INSTANTIATE_TEST_SUITE_P(Modals, SignalWhileModalTest, ::testing::ValuesIn(kModalCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A signal during a long measuring row ends the row at once; the run ends as a stopped run
// does, its points are kept, and the program quits.
TEST_F(Quitting, ASignalDuringARunEndsItAndKeepsItsPoints) {
    ASSERT_EQ(Run("").exitCode, 0);
    tables::MeasurementRow measuring{}, end{};
    measuring.SetValue(tables::MeasurementField::Cas, 99.9);
    measuring.SetText(tables::MeasurementField::R1, "1");
    end.SetText(tables::MeasurementField::Komentar, "KONEC");
    std::ofstream(DriveC() / "DRONVIK" / "MERITVE" / "M.DAT", std::ios::binary)
        << tables::kMeasurementTable.FileHeader << std::string(measuring.bytes.begin(), measuring.bytes.end())
        << std::string(end.bytes.begin(), end.bytes.end());

    // The signal comes half a second into the measuring row.
    const auto result = Quit("Enter\nAlt-M\nEnter\n\"M\"\nEnter\nAlt-F3\nF8\nwait 500\n", SIGTERM);

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors, "");
    const std::string points = ReadFile(DriveC() / "DRONVIK" / "MERITVE" / "M-001.CSV");
    EXPECT_GT(std::count(points.begin(), points.end(), '\n'), 10) << "the points of the run were written";
}

}  // namespace
}  // namespace scenarios
