// The whole program in real time on the board in dronvik-boardsim: a button press reaches a
// row's condition, a board that goes ends the run safely, and `dronvik board` walks it.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "boardsimprocess.h"
#include "platform/png.h"
#include "scenarios/scenario.h"

namespace {

using boardtests::BoardSimProcess;

struct Sample {
    const char* name;
    std::string open;     // the keys that open it
    int stopAfterMs;      // Space then
    int endMs;            // the trace then
};

// Opens the table, runs it, stops it with a key and writes the trace once it has ended.
std::string RunScript(const Sample& sample) {
    return "Enter\n" + sample.open + "Esc\nAlt-F3\nF8\nwait " + std::to_string(sample.stopAfterMs) + "\nSpace\nwait " +
           std::to_string(sample.endMs - sample.stopAfterMs) + "\ntrace trace.csv\nEsc\nEnter\n";
}

class BoardEndToEnd : public scenarios::Scenario {};

TEST_F(BoardEndToEnd, AButtonOnTheBoardReachesTheRowsCondition) {
    // The pedestrians' button (input 1) held from the start: the crossing's second row calls
    // #PESCI, whose green for the pedestrians is light 2's green (lamp bit 9: 0x241 bit 1).
    std::ofstream(Out("buttons.txt")) << "0 inputs 01\n";
    BoardSimProcess pressed({"--inputs", Out("buttons.txt").string()});
    std::ofstream(ScriptFile()) << RunScript({"PREHOD", "F2\n\"C:\\\\DRONVIK\\\\SEMAFOR\\\\PREHOD.DAT\"\nEnter\n", 9000, 12000});
    auto result = RunProgram("--headless --realtime --script '" + ScriptFile().string() + "'",
                             {"DRONVIK_CARD=board:" + pressed.Pty()});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const std::string trace = scenarios::ReadFile(Out("trace.csv"));
    EXPECT_NE(trace.find("in,0x252,0x01"), std::string::npos) << trace;
    EXPECT_NE(trace.find("out,0x241,0x02"), std::string::npos) << trace;
}

TEST_F(BoardEndToEnd, ABoardThatGoesMidRunEndsTheRunSafely) {
    BoardSimProcess sim;
    ::setenv("DRONVIK_CARD", ("board:" + sim.Pty()).c_str(), 1);
    auto program = Start("Enter\nF2\n\"C:\\\\DRONVIK\\\\SEMAFOR\\\\PREHOD.DAT\"\nEnter\nEsc\nAlt-F3\nF8\nwait 1000\n"
                         "panel-shot answering.png\nscreen running.txt\nwait 2500\npanel-shot silent.png\n"
                         "wait 4000\nscreen after.txt\ntrace trace.csv\n");
    ::unsetenv("DRONVIK_CARD");
    ASSERT_TRUE(AwaitOut("running.txt", std::chrono::seconds(30)));
    sim.Kill();
    const auto result = program->Wait(std::chrono::seconds(60));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exitCode, 0) << result->errors;
    // The run ended by itself, back at the table's window; its end row was tried.
    EXPECT_TRUE(scenarios::Shows(ScreenLines("after.txt"), "C:\\DRONVIK\\SEMAFOR\\PREHOD.DAT( SEMAFOR )"));
    const std::string trace = scenarios::ReadFile(Out("trace.csv"));
    EXPECT_EQ(trace.substr(trace.rfind("out,0x241,")), "out,0x241,0x00\n") << trace;
    // The panel said so within the row's time: its status line turned from green to red.
    auto colours = [](const platform::RgbImage& image) {
        int green = 0, red = 0;
        for (const platform::Rgb& pixel : image.pixels) {
            green += pixel == platform::Rgb{0x55, 0xFF, 0x55};
            red += pixel == platform::Rgb{0xFF, 0x55, 0x55};
        }
        return std::pair(green, red);
    };
    const auto [answeringGreen, answeringRed] = colours(platform::ReadPng(Out("answering.png").string()));
    const auto [silentGreen, silentRed] = colours(platform::ReadPng(Out("silent.png").string()));
    EXPECT_GT(answeringGreen, 20);
    EXPECT_EQ(answeringRed, 0);
    EXPECT_EQ(silentGreen, 0);
    EXPECT_GT(silentRed, 20);
}

}  // namespace

namespace {

// `dronvik board` lights each output alone, in order, and then each relay.
TEST_F(BoardEndToEnd, TheWalkSwitchesEachOutputAndRelayInTurn) {
    const auto pins = Out("pins.log");
    BoardSimProcess sim({"--pins", pins.string()});
    auto result = RunProgram("board " + sim.Pty() + " --step 2 >'" + Out("walk.txt").string() + "'");
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const std::string walk = scenarios::ReadFile(Out("walk.txt"));
    EXPECT_EQ(walk.rfind("board at " + sim.Pty() + ": protocol 1, firmware 1, pin map direct\noutput 1 on\n", 0), 0u) << walk;
    EXPECT_TRUE(walk.ends_with("relay 4 on\nmotor 1 turns one way, then back\nmotor 2 turns one way, then back\n"
                               "motor 3 turns one way, then back\nD/A 3.0 V\nD/A 6.0 V\nD/A 12.0 V\n"
                               "inputs 00, A/D 0.00 V\nall off\n"))
        << walk;
    std::string outputs, relays;
    std::istringstream lines(scenarios::ReadFile(pins));
    for (std::string line; std::getline(lines, line);) {
        if (outputs.size() < 24 * 5 && (line.find(" PORTA 0x") != std::string::npos || line.find(" PORTC 0x") != std::string::npos))
            outputs += line.substr(line.size() - 4) + " ";
        if (line.find(" PORTL 0x") != std::string::npos) relays += line.substr(line.size() - 4) + " ";
    }
    EXPECT_EQ(outputs,
              "0x01 0x00 0x02 0x00 0x04 0x00 0x08 0x00 0x10 0x00 0x20 0x00 0x40 0x00 0x80 0x00 "
              "0x01 0x00 0x02 0x00 0x04 0x00 0x08 0x00 ");
    EXPECT_EQ(relays, "0x0F 0x0E 0x0F 0x0D 0x0F 0x0B 0x0F 0x07 0x0F ");
}

}  // namespace
