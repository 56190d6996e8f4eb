// The sample tables in real time make the same port accesses on the board in
// dronvik-boardsim as on the simulated card, at the same times, and the writes reach the
// pins. Alone on the machine (RUN_SERIAL): other tests' load would shift the times.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "boardsimprocess.h"
#include "scenarios/scenario.h"

namespace {

using boardtests::BoardSimProcess;

struct Access {
    long ms;
    std::string what;  // "out,0x240,0x01"
};

std::vector<Access> ParseTrace(const std::string& text) {
    std::vector<Access> accesses;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto comma = line.find(',');
        accesses.push_back({std::stol(line.substr(0, comma)), line.substr(comma + 1)});
    }
    return accesses;
}

struct Sample {
    const char* name;
    std::string open;     // the keys that open it
    int stopAfterMs;      // Space then
    int endMs;            // the trace then
    bool measures = false;  // reads the A/D as fast as it can: as many points, give or take
};

std::vector<Access> Writes(const std::vector<Access>& trace) {
    std::vector<Access> writes;
    for (const Access& access : trace)
        if (access.what.starts_with("out,")) writes.push_back(access);
    return writes;
}

// Opens the table, runs it, stops it with a key and writes the trace once it has ended.
std::string RunScript(const Sample& sample) {
    return "Enter\n" + sample.open + "Esc\nAlt-F3\nF8\nwait " + std::to_string(sample.stopAfterMs) + "\nSpace\nwait " +
           std::to_string(sample.endMs - sample.stopAfterMs) + "\ntrace trace.csv\nEsc\nEnter\n";
}

class BoardPace : public scenarios::Scenario {};

TEST_F(BoardPace, TheSampleTablesAccessTheBoardAsTheSimulatedCard) {
    const Sample samples[] = {
        {"PREHOD", "F2\n\"C:\\\\DRONVIK\\\\SEMAFOR\\\\PREHOD.DAT\"\nEnter\n", 3000, 8000},
        {"CRPALKA", "F1\n\"C:\\\\DRONVIK\\\\TABELA\\\\CRPALKA.DAT\"\nEnter\n", 4000, 8000},
        {"KRIVULJA", "Alt-M\nEnter\n\"C:\\\\DRONVIK\\\\MERITVE\\\\KRIVULJA.DAT\"\nEnter\n", 2500, 5000, true},
    };
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name);
        const std::string script = RunScript(sample);
        std::ofstream(ScriptFile()) << script;
        const std::string run = "--headless --realtime --script '" + ScriptFile().string() + "'";
        auto simulated = RunProgram(run);
        ASSERT_EQ(simulated.exitCode, 0) << simulated.errors;
        auto expected = ParseTrace(scenarios::ReadFile(Out("trace.csv")));

        const auto pins = Out("pins.log");
        BoardSimProcess sim({"--pins", pins.string()});
        std::ofstream(ScriptFile()) << script;
        auto board = RunProgram(run, {"DRONVIK_CARD=board:" + sim.Pty()});
        ASSERT_EQ(board.exitCode, 0) << board.errors;
        auto got = ParseTrace(scenarios::ReadFile(Out("trace.csv")));
        if (sample.measures) {
            // How many points real time gives either run is a matter for the benchmark
            // (bench/board/measuring_points.sh); what the run writes is the same.
            got = Writes(got);
            expected = Writes(expected);
        }

        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(got.size(), expected.size());
        // Each access as long after the one before it as on the simulated card: the work
        // between two accesses is the program's, the board adds no time of its own. A busy
        // machine holds either run up now and then, so a few gaps may be off by more.
        // A measuring row ends at the first point taken after its time is up, which is up
        // to a point's time (two conversions, 4 ms) later on either card.
        const long tolerance = sample.measures ? 2 + 4 : 2;
        std::size_t off = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].what, expected[i].what) << i;
            if (i == 0) continue;
            const long gap = got[i].ms - got[i - 1].ms, simulatedGap = expected[i].ms - expected[i - 1].ms;
            off += std::abs(gap - simulatedGap) > tolerance;
            EXPECT_LE(std::abs(gap - simulatedGap), 20)
                << i << " " << got[i].what << " " << gap << " ms after " << got[i - 1].what << ", not " << simulatedGap;
        }
        EXPECT_LE(off, 1 + got.size() / 20) << "gaps off by more than " << tolerance << " ms";
        // Every byte written to outputs 1-8 shows on port A's pins, in order.
        std::vector<std::string> written, shown;
        for (const Access& access : got)
            if (access.what.starts_with("out,0x240,") && (written.empty() || written.back() != access.what.substr(10)))
                written.push_back(access.what.substr(10));
        std::istringstream lines(scenarios::ReadFile(pins));
        for (std::string line; std::getline(lines, line);)
            if (line.find(" PORTA ") != std::string::npos) shown.push_back(line.substr(line.size() - 4));
        if (!written.empty() && written.front() == "0x00") written.erase(written.begin());  // as at reset
        EXPECT_EQ(shown, written);
    }
}

}  // namespace
