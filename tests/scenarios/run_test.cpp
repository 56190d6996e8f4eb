// Tables run with F8: the process screen while running, the card's port bytes, and the
// desktop with the table's window afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/png.h"
#include "tables/rowrecord.h"
#include "scenarios/scenario.h"
#include "support/wait.h"

namespace scenarios {
namespace {

namespace fs = std::filesystem;

class Runs : public Scenario {};

TEST_F(Runs, ATrafficLightTableRunsItsLampsAndComesBackToItsWindow) {
    // Lights 1 red + 2 green for 2 s, then 1 green + 2 red for 2 s; the end row all red.
    const std::string rows = TypeAt(0, "2") + TypeAt(5, "1") + TypeAt(10, "1") + TypeAt(11, "naprej") + "Down\n" +
                             TypeAt(0, "2") + TypeAt(7, "1") + TypeAt(8, "1") + TypeAt(11, "stoj") + "Down\n" +
                             TypeAt(5, "1") + TypeAt(8, "1") + TypeAt(11, "KONEC") + "Down\n";
    auto result = Run("Enter\nF2\n\"KRIZ\"\nEnter\nEnter\n" + rows + "Alt-F3\nF8\nwait 1000\nshot first.png\n"
                      "wait 2000\nshot second.png\ntrace trace.csv\nEnter\nwait 100\nscreen after.txt\n");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const std::string trace = ReadFile(Out("trace.csv"));
    // Lamp bits: light 1 on outputs 1/5/9, light 2 on 2/6/10 (0x240 bits 0..7, 0x241 bits 0..3).
    EXPECT_NE(trace.find("out,0x240,0x01"), std::string::npos) << trace.substr(0, 400);  // red 1
    EXPECT_NE(trace.find("out,0x241,0x02"), std::string::npos);                          // green 2
    // The lit lamps: red in light 1's panel (the middle third), green in light 2's, then
    // the other way round.
    const auto first = platform::ReadPng(Out("first.png").string());
    const auto second = platform::ReadPng(Out("second.png").string());
    ASSERT_EQ(first.width, 640);
    ASSERT_EQ(first.height, 480);
    constexpr platform::Rgb kRed{0xAA, 0x00, 0x00}, kGreen{0x00, 0xAA, 0x00};
    auto count = [](const platform::RgbImage& image, int left, int right, platform::Rgb colour) {
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = left; x < right; ++x)
                n += image.pixels[static_cast<std::size_t>(y * image.width + x)] == colour;
        return n;
    };
    EXPECT_GT(count(first, 213, 427, kRed), 20);
    EXPECT_GT(count(first, 427, 640, kGreen), 20);
    EXPECT_EQ(count(first, 213, 427, kGreen), 0);
    EXPECT_GT(count(second, 213, 427, kGreen), 20);
    EXPECT_GT(count(second, 427, 640, kRed), 20);
    EXPECT_EQ(count(second, 427, 640, kGreen), 0);
    const auto after = ScreenLines("after.txt");
    EXPECT_TRUE(Shows(after, "C:\\DRONVIK\\SEMAFOR\\KRIZ.dat( SEMAFOR )"));
}

TEST_F(Runs, AGeneralTableReadsItsInputsAndWritesOutputsUntilAKeyRunsTheEndRow) {
    // Row 1: input 1 on -> output 1 for 1 s; row 2: the end row, everything off.
    const std::string rows = TypeAt(0, "1") + TypeAt(1, "1") + TypeAt(22, "1") + "Down\n" + TypeAt(19, "KONEC") + "Down\n";
    auto result = Run("Enter\nF1\n\"VHOD\"\nEnter\n" + rows +
                      "Alt-F3\nF8\nwait 500\ninputs 01\nwait 2000\nSpace\nwait 100\ntrace trace.csv\nscreen after.txt\n");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const std::string trace = ReadFile(Out("trace.csv"));
    EXPECT_EQ(trace.rfind("0,out,0x243,0x80\n", 0), 0u) << trace.substr(0, 200);  // the card's modes first
    EXPECT_NE(trace.find("out,0x253,0x99"), std::string::npos);
    EXPECT_NE(trace.find("in,0x252,0x01"), std::string::npos);
    EXPECT_NE(trace.find("out,0x240,0x01"), std::string::npos);
    // The last output written is the end row's: all off.
    EXPECT_NE(trace.rfind("out,0x240,0x00"), std::string::npos);
    EXPECT_GT(trace.rfind("out,0x240,0x00"), trace.rfind("out,0x240,0x01"));
    EXPECT_TRUE(Shows(ScreenLines("after.txt"), "C:\\DRONVIK\\TABELA\\VHOD.dat( stran : 1 )"));
}

// Each run keeps its points in a file of its own, numbered on; a box says which.
TEST_F(Runs, EachMeasurementRunKeepsItsPointsBesideItsTable) {
    // Relay 1 on, D/A 6 V, measure for 2 s; the end row switches it all off.
    const std::string rows =
        TypeAt(0, "2") + TypeAt(3, "1") + TypeAt(5, "1") + TypeAt(6, "6") + "Down\n" + TypeAt(7, "KONEC") + "Down\n";
    auto result = Run("Enter\nAlt-M\nEnter\n\"ODZIV\"\nEnter\n" + rows +
                      "Alt-F3\nF8\nadc 3.5\nwait 3000\nshot graph.png\nEsc\nwait 100\nscreen first.txt\nEnter\n"
                      "Alt-F3\nF8\nwait 1000\nEsc\nwait 100\nscreen second.txt\nEnter\nscreen after.txt\n");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const fs::path folder = DriveC() / "DRONVIK" / "MERITVE";
    const std::string points = ReadFile(folder / "ODZIV-001.CSV");
    EXPECT_EQ(points.rfind("time [s],adc [V],dac [V]\n", 0), 0u) << points.substr(0, 200);
    // 3.5 V reads as byte 74 of 0..255 for 0..12 V.
    EXPECT_NE(points.find(",3.48,"), std::string::npos) << points.substr(0, 200);
    EXPECT_GT(std::count(points.begin(), points.end(), '\n'), 100);
    EXPECT_TRUE(Shows(ScreenLines("first.txt"), "C:\\DRONVIK\\MERITVE\\"));
    EXPECT_TRUE(Shows(ScreenLines("first.txt"), "ODZIV-001.CSV"));
    EXPECT_TRUE(Shows(ScreenLines("second.txt"), "ODZIV-002.CSV"));
    EXPECT_FALSE(ReadFile(folder / "ODZIV-002.CSV").empty());
    EXPECT_FALSE(fs::exists(folder / "ODZIV.CSV"));
    EXPECT_TRUE(Shows(ScreenLines("after.txt"), "ODZIV.dat( MERITVE )"));
}

// The box keeps a long numbered name whole on a line of its own.
TEST_F(Runs, ThePointsBoxShowsALongNumberedNameWhole) {
    const fs::path folder = DriveC() / "DRONVIK" / "MERITVE";
    fs::create_directories(folder);
    std::ofstream(folder / "ODZIV-999999999.CSV") << "an earlier run";
    const std::string rows = TypeAt(0, "1") + TypeAt(7, "A") + "Down\n" + TypeAt(7, "KONEC") + "Down\n";
    auto result = Run("Enter\nAlt-M\nEnter\n\"ODZIV\"\nEnter\n" + rows +
                      "Alt-F3\nF8\nwait 1500\nEsc\nwait 100\nscreen box.txt\nEnter\n");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_TRUE(fs::exists(folder / "ODZIV-1000000000.CSV"));
    EXPECT_TRUE(Shows(ScreenLines("box.txt"), "ODZIV-1000000000.CSV"));
}

// The points reach their file as they come: a workbench killed in the middle of a long
// measurement keeps those of the seconds before, each line whole.
TEST_F(Runs, AWorkbenchKilledMidMeasurementKeepsThePointsWrittenSoFar) {
    using namespace std::chrono_literals;
    const std::string rows = TypeAt(0, "99") + "Down\n" + TypeAt(7, "KONEC") + "Down\n";
    auto program = Start("Enter\nAlt-M\nEnter\n\"ODZIV\"\nEnter\n" + rows + "Alt-F3\nF8\nadc 3.5\nwait 99000\n");
    const fs::path points = DriveC() / "DRONVIK" / "MERITVE" / "ODZIV-001.CSV";
    auto lines = [&] {
        const std::string text = ReadFile(points);
        return std::count(text.begin(), text.end(), '\n');
    };
    support::WaitUntil([&] { return lines() >= 50; }, 60s);
    ASSERT_GE(lines(), 50) << "no points reached the file during the run";
    program->Signal(SIGKILL);
    program->Wait(30s);
    std::istringstream csv(ReadFile(points));
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ(line, "time [s],adc [V],dac [V]");
    int count = 0;
    for (; std::getline(csv, line); ++count) {
        ASSERT_EQ(std::count(line.begin(), line.end(), ','), 2) << line;
        EXPECT_EQ(line.substr(line.find(',')), ",3.48,0.00") << line;
    }
    EXPECT_GE(count, 49);
}

// DRONVIK_CSV=sl gives what a spreadsheet in a Slovene locale opens directly.
TEST_F(Runs, MeasurementPointsInTheSloveneStyle) {
    const std::string rows = TypeAt(0, "1") + TypeAt(7, "A") + "Down\n" + TypeAt(7, "KONEC") + "Down\n";
    const std::string script = "Enter\nAlt-M\nEnter\n\"ODZIV\"\nEnter\n" + rows +
                               "Alt-F3\nF8\nadc 3.5\nwait 1500\nEsc\nwait 100\nscreen box.txt\nEnter\n";
    auto result = Run(script, {"DRONVIK_CSV=sl"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const fs::path folder = DriveC() / "DRONVIK" / "MERITVE";
    const std::string points = ReadFile(folder / "ODZIV-001.CSV");
    EXPECT_EQ(points.rfind("\xEF\xBB\xBFtime [s];adc [V];dac [V]\n", 0), 0u) << points.substr(0, 200);
    EXPECT_NE(points.find(";3,48;"), std::string::npos) << points.substr(0, 200);

}

// A key stops a run only at the end of its row; a shot right after the key shows the stop
// notice on the hint line while the row goes on, and nothing else changed: on virtual
// time as on the real clock, in a general row (which sleeps tick by tick) as in a
// traffic-light row (which sleeps to its end at once).
TEST_F(Runs, AShotAfterTheStopKeyShowsTheStopNotice) {
    struct Case {
        const char* name;
        const char* open;  // the keys that open a new table of the kind
        std::string rows;
        bool realtime;
    };
    const std::string general = TypeAt(0, "5") + TypeAt(22, "1") + "Down\n" + TypeAt(19, "KONEC") + "Down\n";
    const std::string trafficLight = TypeAt(0, "5") + TypeAt(5, "1") + "Down\n" + TypeAt(11, "KONEC") + "Down\n";
    const Case cases[] = {
        {"general", "F1\n\"STOJ\"\nEnter\n", general, false},
        {"traffic light", "F2\n\"STOJ\"\nEnter\nEnter\n", trafficLight, false},
        {"traffic light, real time", "F2\n\"STOJR\"\nEnter\nEnter\n", trafficLight, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = std::string("Enter\n") + c.open + c.rows +
                                   "Alt-F3\nF8\nwait 1000\nshot before.png\nSpace\nshot notice.png\n";
        if (c.realtime) {
            auto program = Start(script);
            const auto result = program->Wait(std::chrono::seconds(60));
            ASSERT_TRUE(result);
            EXPECT_EQ(result->exitCode, 0) << result->errors;
        } else {
            auto result = Run(script);
            EXPECT_EQ(result.exitCode, 0) << result.errors;
        }
        const auto before = platform::ReadPng(Out("before.png").string());
        const auto notice = platform::ReadPng(Out("notice.png").string());
        ASSERT_EQ(before.width, 640);
        ASSERT_EQ(notice.width, 640);  // still the run's screen
        ASSERT_EQ(notice.height, 480);
        int hintChanges = 0, otherChanges = 0;
        for (int y = 0; y < notice.height; ++y)
            for (int x = 0; x < notice.width; ++x) {
                const auto at = static_cast<std::size_t>(y * notice.width + x);
                if (before.pixels[at] == notice.pixels[at]) continue;
                ++(x < 320 && y >= 455 ? hintChanges : otherChanges);
            }
        EXPECT_GT(hintChanges, 100);
        EXPECT_EQ(otherChanges, 0) << "the row did not go on";
    }
}

// After a run the table's window is window 1 again, which F8 refuses; Ctrl-F8 in it
// writes the row just typed, closes the window and runs.
TEST_F(Runs, CtrlF8SavesTheRowClosesTheWindowAndRuns) {
    const std::string rows = TypeAt(0, "1") + TypeAt(22, "1") + "Down\n" + TypeAt(19, "KONEC") + "Down\n";
    auto result = Run("Enter\nF1\n\"ZNOVA\"\nEnter\n" + rows + "Alt-F3\nF8\nwait 500\nSpace\nwait 100\n" +
                      "Ctrl-PgUp\n" + TypeAt(23, "1") + "Ctrl-F8\nwait 500\nshot run.png\nSpace\nwait 100\n" +
                      "trace trace.csv\nscreen after.txt\n");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    // The second run had row 1 as typed just before Ctrl-F8: outputs 1 and 2.
    EXPECT_NE(ReadFile(Out("trace.csv")).find("out,0x240,0x03"), std::string::npos);
    EXPECT_EQ(platform::ReadPng(Out("run.png").string()).height, 480) << "no run";
    const auto after = ScreenLines("after.txt");
    EXPECT_TRUE(Shows(after, "C:\\DRONVIK\\TABELA\\ZNOVA.dat( stran : 1 )"));
    EXPECT_FALSE(Shows(after, "Shrani programsko tabelo"));
}

// A row time no table could hold (a damaged file) with the stop key pending runs up to the
// tick counter's last count, about 1.74 years; on virtual time, with nothing more for the
// script to show, that passes in one step, and the end row runs.
TEST_F(Runs, ADamagedRowTimeAndTheStopKeyEndOnVirtualTime) {
    tables::GeneralRow damaged, end;
    damaged.SetValue(tables::GeneralField::Cas, 6e7);
    damaged.SetText(tables::GeneralField::I1, "1");
    end.SetText(tables::GeneralField::Komentar, "KONEC");
    end.SetText(tables::GeneralField::R1, "1");
    std::string bytes(tables::KindInfo(tables::tkGeneral).FileHeader);
    for (const auto& row : {damaged, end}) bytes.append(row.bytes.begin(), row.bytes.end());
    fs::create_directories(DriveC() / "DRONVIK" / "TABELA");
    std::ofstream(DriveC() / "DRONVIK" / "TABELA" / "DOLGO.DAT", std::ios::binary) << bytes;
    // The program's own time limit fails a run that spins (exit code 124).
    auto result = Run("Enter\nF1\n\"DOLGO\"\nEnter\nAlt-F3\nF8\nwait 1000\nSpace\nwait 1000\ntrace trace.csv\n");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const std::string trace = ReadFile(Out("trace.csv"));
    EXPECT_NE(trace.find("out,0x242,0x1B"), std::string::npos) << "the end row did not run";
}

TEST_F(Runs, ClosingTheWindowDuringARunEndsTheRunThenTheProgram) {
    const std::string rows = TypeAt(0, "5") + TypeAt(22, "1") + "Down\n" + TypeAt(19, "KONEC") + "Down\n";
    // The script ends while the table runs: that is the window's close request.
    auto result = Run("Enter\nF1\n\"ZAPRI\"\nEnter\n" + rows + "Alt-F3\nF8\nwait 500\n");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
}

}  // namespace
}  // namespace scenarios
