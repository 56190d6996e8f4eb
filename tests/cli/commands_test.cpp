#include "cli/commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "card/card.h"
#include "cardsim/simulatedcard.h"
#include "tables/rowrecord.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// A folder of its own with the three table folders, and the tools' output captured.
class TableCommands : public ::testing::Test {
protected:
    TableCommands() : folder_(fs::temp_directory_path() / ("dronvik-commands-" + std::to_string(getpid()))) {
        for (const char* kind : {"TABELA", "SEMAFOR", "MERITVE"}) fs::create_directories(folder_ / kind);
    }
    ~TableCommands() override { fs::remove_all(folder_); }

    std::string Path(const std::string& relative) const { return (folder_ / relative).string(); }

    void Put(const std::string& relative, const std::string& bytes) const {
        std::ofstream(Path(relative), std::ios::binary) << bytes;
    }
    std::string Get(const std::string& relative) const {
        std::ifstream in(Path(relative), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    std::vector<std::string> FilesIn(const std::string& relative) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_ / relative)) names.push_back(entry.path().filename());
        return names;
    }

    int Run(std::vector<std::string> args) {
        out.str({});
        err.str({});
        return RunTableCommand(args, out, err);
    }

    std::ostringstream out, err;

private:
    fs::path folder_;
};

// Rows with these comments, each switching relay 1 on when `relayOn`.
std::string GeneralTable(std::initializer_list<std::string_view> comments, bool relayOn = true) {
    std::string bytes(tables::kGeneralTable.FileHeader);
    for (std::string_view comment : comments) {
        tables::GeneralRow row;
        row.SetText(tables::GeneralField::Komentar, comment);
        if (relayOn) row.SetText(tables::GeneralField::R1, "1");
        bytes.append(row.bytes.begin(), row.bytes.end());
    }
    return bytes;
}

TEST_F(TableCommands, DumpThenLoadGivesTheSameFile) {
    const std::string table = GeneralTable({"#A", "KONEC", "#A", "#KONEC"});
    Put("TABELA/PROBA.DAT", table);
    ASSERT_EQ(Run({"dump", Path("TABELA/PROBA.DAT")}), 0) << err.str();
    Put("proba.txt", out.str());
    ASSERT_EQ(Run({"load", Path("proba.txt"), Path("TABELA/KOPIJA.DAT")}), 0) << err.str();
    EXPECT_EQ(Get("TABELA/KOPIJA.DAT"), table);
    EXPECT_EQ(err.str(), "");
}

TEST_F(TableCommands, AKindComesFromTheFolderWhenTheHeaderIsForeign) {
    std::string table(tables::kTrafficLightTable.HeaderLength, 'x');
    Put("SEMAFOR/TUJ.DAT", table);
    Put("TUJ.DAT", table);
    ASSERT_EQ(Run({"dump", Path("SEMAFOR/TUJ.DAT")}), 0);
    EXPECT_EQ(out.str().substr(0, 16), "dronvik SEMAFOR\n");
    EXPECT_EQ(Run({"dump", Path("TUJ.DAT")}), 2);
    EXPECT_NE(err.str().find("no table header, and not in a table folder"), std::string::npos);
    EXPECT_EQ(Run({"dump", Path("NI.DAT")}), 2);
    EXPECT_EQ(err.str(), Path("NI.DAT") + ": cannot be read\n");
}

TEST_F(TableCommands, MalformedTextNamesFileAndLineAndWritesNothing) {
    Put("TABELA/STARA.DAT", "old bytes");
    Put("bad.txt", "dronvik MERITVE\n; remark\nČAS | V1\n");
    EXPECT_EQ(Run({"load", Path("bad.txt"), Path("TABELA/STARA.DAT")}), 2);
    EXPECT_EQ(err.str().substr(0, Path("bad.txt").size() + 4), Path("bad.txt") + ":3: ");
    EXPECT_EQ(Get("TABELA/STARA.DAT"), "old bytes");
    EXPECT_EQ(FilesIn("TABELA"), std::vector<std::string>{"STARA.DAT"});
}

TEST_F(TableCommands, LoadKeepsToTheWorkbenchsNames) {
    Put("TABELA/PROBA.DAT", GeneralTable({"KONEC"}));
    ASSERT_EQ(Run({"dump", Path("TABELA/PROBA.DAT")}), 0);
    Put("proba.txt", out.str());
    EXPECT_EQ(Run({"load", Path("proba.txt"), Path("TABELA/DEVETZNAK.DAT")}), 2);
    EXPECT_EQ(Run({"load", Path("proba.txt"), Path("TABELA/PROBA.Dat")}), 2);
    EXPECT_EQ(Run({"load", Path("proba.txt"), Path("NIKJER/PROBA.DAT")}), 2);
    EXPECT_EQ(err.str(), Path("NIKJER/PROBA.DAT") + ": cannot be written\n");
    // Another kind's folder is allowed, with a warning: the workbench would misread it.
    EXPECT_EQ(Run({"load", Path("proba.txt"), Path("SEMAFOR/PROBA.DAT")}), 0);
    EXPECT_NE(err.str().find("warning: a TABELA table in the folder of SEMAFOR tables"), std::string::npos);
}

TEST_F(TableCommands, CheckReportsByRowWithItsExitCode) {
    Put("TABELA/CIST.DAT", GeneralTable({"KONEC"}, false));
    EXPECT_EQ(Run({"check", Path("TABELA/CIST.DAT")}), 0);
    EXPECT_EQ(out.str(), "");

    Put("TABELA/NAPAKE.DAT", GeneralTable({"#A", "KONEC"}));
    EXPECT_EQ(Run({"check", Path("TABELA/NAPAKE.DAT")}), 1);
    const std::string file = Path("TABELA/NAPAKE.DAT");
    EXPECT_EQ(out.str(), file + ":1: call #A: no row of that name below it\n" + file +
                             ":2: the end row leaves relays on: R1\n");

    Put("TABELA/BREZ.DAT", GeneralTable({}));
    EXPECT_EQ(Run({"check", Path("TABELA/BREZ.DAT")}), 1);
    EXPECT_EQ(out.str(), Path("TABELA/BREZ.DAT") + ": no end row: no comment begins with KONEC\n");

    Put("TABELA/KRATKA.DAT", "SEKVENCNA");
    EXPECT_EQ(Run({"check", Path("TABELA/KRATKA.DAT")}), 2);
    EXPECT_EQ(err.str(), Path("TABELA/KRATKA.DAT") + ": shorter than the header of its kind\n");
}

TEST_F(TableCommands, WrongUsageShowsTheUsage) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{}, {"dump"}, {"load", "a"}, {"check", "a", "b"}, {"print", "a"}}) {
        EXPECT_EQ(Run(args), 2);
        EXPECT_EQ(err.str().substr(0, 7), "usage: ");
    }
}

// The sample tables the first start installs must load and pass the check.
TEST_F(TableCommands, SampleTablesLoadAndPassTheCheck) {
    std::set<std::string> kinds;
    for (const auto& text : fs::recursive_directory_iterator(DRONVIK_SAMPLES_DIR)) {
        if (text.path().extension() != ".txt") continue;
        const std::string kind = text.path().parent_path().filename();
        kinds.insert(kind);
        const std::string table = kind + "/SAMPLE.DAT";
        SCOPED_TRACE(text.path().string());
        ASSERT_EQ(Run({"load", text.path().string(), Path(table)}), 0) << err.str();
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(Run({"check", Path(table)}), 0) << out.str();
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"TABELA", "SEMAFOR", "MERITVE"}));
}

// --- run --------------------------------------------------------------------------

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    return cells;
}

std::string Hex(const char* format, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
std::string Volts(unsigned byte) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", byte * 12.0 / 255);
    return text;
}

// The log a run should give, worked out from the card's trace alone: every read of the
// inputs starts a row; the row's columns are the latches when the next row starts.
std::vector<std::vector<std::string>> LogFromTrace(const std::string& trace, const std::string& kind) {
    std::vector<std::vector<std::string>> rows;
    unsigned outputsLow = 0, outputsHigh = 0, relays = 0, dac = 0;
    std::string adc;
    const auto closeRow = [&] {
        if (rows.empty()) return;
        auto& row = rows.back();
        const unsigned pins = outputsLow | outputsHigh << 8;
        row[4] = kind == "TABELA" ? Hex("0x%03X", pins & 0xFFF) : "";
        row[5] = kind == "SEMAFOR" ? "" : Hex("0x%X", relays >> 4);
        row[6] = kind == "SEMAFOR" ? Hex("0x%03X", pins & 0x333) : "";
        row[7] = kind == "SEMAFOR" ? "" : Volts(dac);
        row[8] = adc;
    };
    for (const std::string& line : Lines(trace)) {
        const auto cells = Split(line);  // ms,in|out,0xPORT,0xVALUE
        const auto port = static_cast<unsigned>(std::stoi(cells[2], nullptr, 16));
        const auto value = static_cast<unsigned>(std::stoi(cells[3], nullptr, 16));
        if (cells[1] == "in" && port == 0x252) {
            closeRow();
            char time[16];
            std::snprintf(time, sizeof time, "%.3f", std::stoi(cells[0]) / 1000.0);
            rows.push_back({time, "", "", Hex("0x%02X", value), "", "", "", "", ""});
            adc.clear();
        } else if (cells[1] == "in" && port == 0x250) {
            adc = Volts(value);
        } else if (cells[1] == "out") {
            if (port == 0x243) outputsLow = outputsHigh = relays = 0;  // a mode word clears the latches
            if (port == 0x240) outputsLow = value;
            if (port == 0x241) outputsHigh = value;
            if (port == 0x242) relays = value;
            if (port == 0x251) dac = value;
        }
    }
    closeRow();
    return rows;
}

struct SampleRun {
    const char* sample;  // below data/samples
    std::vector<std::string> options;
    std::vector<int> rows;  // the rows executed, in order
};

TEST_F(TableCommands, RunLogsAgreeWithTheCardTrace) {
    const SampleRun runs[] = {
        {"TABELA/CRPALKA.txt", {"--stop-at", "12"}, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 5}},
        // A level above 4.1 V calls the mixer; the alarm button holds input 1.
        {"TABELA/CRPALKA.txt", {"--adc", "6", "--inputs", "01", "--stop-at", "12"}, {1, 2, 3, 6, 7, 4, 1, 2, 3, 6, 7, 5}},
        // Without the button row 2 is reached and passed over.
        {"SEMAFOR/PREHOD.txt", {"--for", "12"}, {1, 2, 1, 2, 1, 3}},
        {"SEMAFOR/PREHOD.txt", {"--inputs", "0x1", "--for", "20"}, {1, 2, 4, 5, 6, 7, 8, 1, 3}},
        {"MERITVE/KRIVULJA.txt", {"--adc", "3.3", "--for", "5"}, {1, 2, 3, 4, 5, 14}},
    };
    for (const SampleRun& run : runs) {
        const std::string kind = fs::path(run.sample).parent_path();
        SCOPED_TRACE(std::string(run.sample) + " " + std::to_string(run.options.size()));
        ASSERT_EQ(Run({"load", std::string(DRONVIK_SAMPLES_DIR) + "/" + run.sample, Path(kind + "/RUN.DAT")}), 0);
        std::vector<std::string> args = {"run", Path(kind + "/RUN.DAT"), "--log", Path("run.csv"), "--trace", Path("trace.csv")};
        args.insert(args.end(), run.options.begin(), run.options.end());
        ASSERT_EQ(Run(args), 0) << err.str();

        const auto log = Lines(Get("run.csv"));
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0], "time,row,comment,inputs,outputs,relays,lamps,dac,adc,ran");
        const auto expected = LogFromTrace(Get("trace.csv"), kind);
        ASSERT_EQ(log.size() - 1, expected.size());
        std::vector<int> rows;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            auto cells = Split(log[i + 1]);
            ASSERT_EQ(cells.size(), 10u) << log[i + 1];
            rows.push_back(std::stoi(cells[1]));
            cells[1] = cells[2] = "";  // the trace knows no rows
            cells.pop_back();          // nor whether their actions ran
            EXPECT_EQ(cells, expected[i]) << log[i + 1];
        }
        EXPECT_EQ(rows, run.rows);
    }
}

TEST_F(TableCommands, RunLogNamesEachRowByItsComment) {
    ASSERT_EQ(Run({"load", std::string(DRONVIK_SAMPLES_DIR) + "/SEMAFOR/PREHOD.txt", Path("SEMAFOR/PREHOD.DAT")}), 0);
    ASSERT_EQ(Run({"run", Path("SEMAFOR/PREHOD.DAT"), "--for", "3"}), 0) << err.str();
    EXPECT_EQ(out.str(),
              "time,row,comment,inputs,outputs,relays,lamps,dac,adc,ran\n"
              "0.009,1,AVTOMOBILI ZELENA,0x00,,,0x102,,,1\n"
              "5.054,3,KONEC,0x00,,,0x000,,,1\n");
}

// Rows whose conditions fail stay in the log, marked as not run, so that it shows every
// row the runner went through; the subroutine's first row goes by its name in the file.
TEST_F(TableCommands, RunLogFollowsSubroutineCallsAndReturns) {
    const auto row = [](std::string_view comment, std::string_view input1 = {}, double seconds = 0) {
        tables::GeneralRow general;
        general.SetText(tables::GeneralField::Komentar, comment);
        general.SetText(tables::GeneralField::V1, input1);
        general.SetValue(tables::GeneralField::Cas, seconds);
        return std::string(general.bytes.begin(), general.bytes.end());
    };
    Put("TABELA/KLIC.DAT", std::string(tables::kGeneralTable.FileHeader) + row("#SUB") + row("POGOJ", "1") +
                               row("KONEC") + row("#SUB") + row("V SUB", {}, 1.0) + row("#KONEC"));
    // The key comes during the second pass's timed row; its return then finds the key.
    ASSERT_EQ(Run({"run", Path("TABELA/KLIC.DAT"), "--stop-at", "1.5"}), 0) << err.str();

    struct Logged {
        std::string row, comment, ran;
        bool operator==(const Logged&) const = default;
    };
    std::vector<Logged> logged;
    const auto lines = Lines(out.str());
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto cells = Split(lines[i]);
        ASSERT_EQ(cells.size(), 10u) << lines[i];
        logged.push_back({cells[1], cells[2], cells[9]});
    }
    const std::vector<Logged> expected = {
        {"1", "#SUB", "1"}, {"4", "#SUB", "1"}, {"5", "V SUB", "1"}, {"2", "POGOJ", "0"},
        {"1", "#SUB", "1"}, {"4", "#SUB", "1"}, {"5", "V SUB", "1"}, {"3", "KONEC", "1"},
    };
    EXPECT_EQ(logged, expected);
}

TEST_F(TableCommands, MeasurementRunLeavesItsPointsBesideTheTable) {
    ASSERT_EQ(Run({"load", std::string(DRONVIK_SAMPLES_DIR) + "/MERITVE/KRIVULJA.txt", Path("MERITVE/KRIVULJA.DAT")}), 0);
    ASSERT_EQ(Run({"run", Path("MERITVE/KRIVULJA.DAT"), "--adc", "2.5", "--for", "3", "--log", Path("run.csv")}), 0);
    const auto points = Lines(Get("MERITVE/KRIVULJA.CSV"));
    ASSERT_GT(points.size(), 100u);
    EXPECT_EQ(points[0], "time,adc,dac");
    // The key at 3 s comes during the step to 2 V; the end row measures nothing.
    const auto first = Split(points[1]), last = Split(points.back());
    EXPECT_EQ(first[1], Volts(cardsim::VoltsToByte(2.5)));
    EXPECT_EQ(first[2], Volts(card::CalibratedDac(0)));
    EXPECT_EQ(last[2], Volts(card::CalibratedDac(2 * 255 / 12)));
    // The next run replaces the points.
    ASSERT_EQ(Run({"run", Path("MERITVE/KRIVULJA.DAT"), "--for", "1", "--log", Path("run.csv")}), 0);
    EXPECT_LT(Lines(Get("MERITVE/KRIVULJA.CSV")).size(), points.size());
}

TEST_F(TableCommands, RunRefusesBadOptions) {
    Put("TABELA/PROBA.DAT", GeneralTable({"KONEC"}, false));
    const std::vector<std::vector<std::string>> cases = {
        {"--for"}, {"--for", "x"}, {"--for", "-1"}, {"--inputs", "1FF"}, {"--inputs", "zz"}, {"--adc", "1,5"},
        {"--speed", "2"},
    };
    for (const auto& options : cases) {
        std::vector<std::string> args = {"run", Path("TABELA/PROBA.DAT")};
        args.insert(args.end(), options.begin(), options.end());
        EXPECT_EQ(Run(args), 2) << options[0];
        EXPECT_NE(err.str().find("usage: "), std::string::npos);
    }
    EXPECT_EQ(Run({"run", Path("TABELA/NI.DAT")}), 2);
}

}  // namespace
}  // namespace cli
