// The card panel played with during runs: a switch clicked on the panel lets a waiting row
// on, and the lag source gives a measurement its step response.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "cardpanel/layout.h"
#include "platform/framebuffer.h"
#include "platform/png.h"
#include "scenarios/scenario.h"

namespace scenarios {
namespace {
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string TypeAt(int steps, const std::string& text) {
    std::string script = "Home\n";
    for (int i = 0; i < steps; ++i) script += "Tab\n";
    return script + "\"" + text + "\"\n";
}

// One line of the card trace: "ms,in|out,0xPORT,0xVALUE".
struct Access {
    long ms = 0;
    std::string direction, port, value;
};

std::vector<Access> TraceOf(const fs::path& path) {
    std::vector<Access> accesses;
    std::istringstream text(ReadFile(path));
    for (std::string line; std::getline(text, line);) {
        std::istringstream fields(line);
        Access access;
        std::string ms;
        std::getline(fields, ms, ',');
        std::getline(fields, access.direction, ',');
        std::getline(fields, access.port, ',');
        std::getline(fields, access.value, ',');
        access.ms = std::stol(ms);
        accesses.push_back(access);
    }
    return accesses;
}

const platform::Rgb kLightGrey = platform::kDefaultPalette[7];

// The input switches as the panel shows them: eight light grey outlines side by side below
// the inputs' heading; their top edges are the first row with eight such runs.
std::vector<cardpanel::Rect> SwitchesIn(const platform::RgbImage& panel) {
    for (int y = cardpanel::kInputsTop + 8; y < cardpanel::kAnalogTop; ++y) {
        std::vector<cardpanel::Rect> runs;
        for (int x = 0; x < panel.width; ++x) {
            if (panel.pixels[static_cast<std::size_t>(y * panel.width + x)] != kLightGrey) continue;
            if (!runs.empty() && runs.back().Right() == x - 1) ++runs.back().width;
            else runs.push_back({x, y, 1, 1});
        }
        const bool allWide = std::all_of(runs.begin(), runs.end(), [](const auto& run) { return run.width >= 8; });
        if (runs.size() == 8 && allWide) return runs;
    }
    return {};
}

class PanelRuns : public Scenario {};

TEST_F(PanelRuns, ARowWaitingOnInputTwoRunsOnlyOnceItsSwitchIsClickedOnThePanel) {
    auto result = Run("panel-shot panel.png\n");
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const auto switches = SwitchesIn(platform::ReadPng(Out("panel.png").string()));
    ASSERT_EQ(switches.size(), 8u) << "the input switches are not where the panel's heading says";
    const cardpanel::Point inputTwo{switches[1].Centre().x, switches[1].top + 5};

    // Row 1: light 1 red for 1 s once input 2 is on; row 2 the end row.
    const std::string rows = TypeAt(0, "1") + TypeAt(2, "1") + TypeAt(5, "1") + TypeAt(11, "CAKAJ") + "Down\n" +
                             TypeAt(11, "KONEC") + "Down\n";
    result = Run("Enter\nF2\n\"CAKAJ\"\nEnter\nEnter\n" + rows + "Alt-F3\nF8\nwait 2000\ntrace before.csv\n" +
                 "panel-click " + std::to_string(inputTwo.x) + " " + std::to_string(inputTwo.y) +
                 "\nwait 500\ntrace after.csv\nEsc\nwait 100\n");
    ASSERT_EQ(result.exitCode, 0) << result.errors;

    const auto before = TraceOf(Out("before.csv")), after = TraceOf(Out("after.csv"));
    ASSERT_FALSE(before.empty());
    const long clickMs = before.back().ms;
    const auto isLamp = [](const Access& a) { return a.direction == "out" && a.port == "0x240" && a.value == "0x01"; };
    const auto isInputRead = [](const Access& a) { return a.direction == "in" && a.port == "0x252"; };
    EXPECT_EQ(std::count_if(before.begin(), before.end(), isLamp), 0);
    // The row kept reading the inputs while it waited, and saw them all off.
    const auto reads = std::count_if(before.begin(), before.end(), isInputRead);
    EXPECT_GT(reads, 10);
    EXPECT_EQ(std::count_if(before.begin(), before.end(), [&](const Access& a) { return isInputRead(a) && a.value != "0x00"; }), 0);

    const auto lamp = std::find_if(after.begin(), after.end(), isLamp);
    ASSERT_NE(lamp, after.end()) << "light 1 never turned red";
    EXPECT_GE(lamp->ms, clickMs);
    EXPECT_LT(lamp->ms, clickMs + 100) << "the row went on late";
    const auto lastRead = std::find_if(std::make_reverse_iterator(lamp), after.rend(), isInputRead);
    ASSERT_NE(lastRead, after.rend());
    EXPECT_EQ(lastRead->value, "0x02");
}

}  // namespace
}  // namespace scenarios
