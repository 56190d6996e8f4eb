// A run paused, resumed and stepped from the script, as the panel's buttons do it: the
// card sees the same accesses, only later.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cardpanel/layout.h"
#include "platform/framebuffer.h"
#include "platform/png.h"
#include "scenarios/scenario.h"

namespace scenarios {
namespace {
namespace fs = std::filesystem;

struct Access {
    long ms = 0;
    std::string what;  // "in|out,0xPORT,0xVALUE"
};

std::vector<Access> TraceOf(const fs::path& path) {
    std::vector<Access> accesses;
    std::istringstream text(ReadFile(path));
    for (std::string line; std::getline(text, line);) {
        const std::size_t comma = line.find(',');
        accesses.push_back({std::stol(line.substr(0, comma)), line.substr(comma + 1)});
    }
    return accesses;
}

// A general table whose rows step a motor, wait on input 1 being off, write the D/A and
// time their phases, so that every kind of wait of a run lies in its trace.
std::string OpenTableScript(const std::string& name = "PAVZA") {
    const std::string rows = TypeAt(0, "0.5") + TypeAt(12, "1L") + TypeAt(19, "VRTI") + TypeAt(22, "1") + "Down\n" +
                             TypeAt(0, "0.3") + TypeAt(1, "0") + TypeAt(19, "CAKA") + TypeAt(23, "1") + "Down\n" +
                             TypeAt(0, "0.2") + TypeAt(19, "DA") + TypeAt(20, "1") + TypeAt(21, "6") + "Down\n" +
                             TypeAt(15, "1") + TypeAt(19, "KONEC") + "Down\n";
    return "Enter\nF1\n\"" + name + "\"\nEnter\n" + rows + "Alt-F3\n";
}

class PauseRuns : public Scenario {};

TEST_F(PauseRuns, APausedAndResumedRunWritesTheSameTraceOnlyLater) {
    constexpr long kPauseMs = 5000;
    auto result = Run(OpenTableScript("RAVNO") + "F8\nwait 4234\nSpace\nwait 2000\ntrace straight.csv\n");
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    result = Run(OpenTableScript() + "F8\nwait 1234\npause\nwait " + std::to_string(kPauseMs) +
                 "\nresume\nwait 3000\nSpace\nwait 2000\ntrace paused.csv\n");
    ASSERT_EQ(result.exitCode, 0) << result.errors;

    const auto straight = TraceOf(Out("straight.csv")), paused = TraceOf(Out("paused.csv"));
    ASSERT_GT(straight.size(), 50u);
    ASSERT_EQ(paused.size(), straight.size());
    std::size_t firstLater = paused.size();
    for (std::size_t i = 0; i < paused.size(); ++i) {
        ASSERT_EQ(paused[i].what, straight[i].what) << "access " << i;
        const long later = paused[i].ms - straight[i].ms;
        if (firstLater == paused.size() && later != 0) firstLater = i;
        ASSERT_EQ(later, i < firstLater ? 0 : kPauseMs) << "access " << i;
    }
    // The pause fell inside the run, with accesses on both sides of it.
    EXPECT_GT(firstLater, 10u);
    EXPECT_LT(firstLater + 10, paused.size());
}

TEST_F(PauseRuns, StepRunsOnToTheStartOfTheNextRowAndPausesThere) {
    auto result = Run(OpenTableScript() + "F8\nwait 1234\nstep\nwait 3000\npanel-shot stepped.png\n" +
                      "resume\nwait 1000\nSpace\nwait 1000\ntrace trace.csv\n");
    ASSERT_EQ(result.exitCode, 0) << result.errors;

    // The one long silence of the card is the pause; after it the held row begins with
    // its read of the inputs.
    const auto trace = TraceOf(Out("trace.csv"));
    std::size_t gapAfter = 0;
    for (std::size_t i = 1; i < trace.size(); ++i)
        if (trace[i].ms - trace[i - 1].ms > trace[gapAfter].ms - (gapAfter ? trace[gapAfter - 1].ms : trace[0].ms))
            gapAfter = i;
    ASSERT_GT(gapAfter, 0u);
    EXPECT_GT(trace[gapAfter].ms - trace[gapAfter - 1].ms, 2500);
    EXPECT_GT(trace[gapAfter - 1].ms, 1234) << "the step ran on to the next row first";
    EXPECT_EQ(trace[gapAfter].what, "in,0x252,0x00");

    // Meanwhile the panel said so: its first button had become Nadaljuj, on brown.
    const platform::RgbImage panel = platform::ReadPng(Out("stepped.png").string());
    const cardpanel::Rect pause = cardpanel::PauseButton();
    EXPECT_EQ(panel.pixels[static_cast<std::size_t>((pause.top + 1) * panel.width + pause.left + 1)],
              platform::kDefaultPalette[6]);
}

TEST_F(PauseRuns, AKeyStillStopsAPausedRunThroughItsEndRow) {
    auto result = Run(OpenTableScript() + "F8\nwait 800\npause\nwait 1000\nSpace\nwait 1500\ntrace trace.csv\n" +
                      "screen after.txt\n");
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const auto trace = TraceOf(Out("trace.csv"));
    ASSERT_FALSE(trace.empty());
    // The end row switched relay 1 on, after the pause.
    EXPECT_EQ(trace.back().what, "out,0x241,0x00");
    bool relayOn = false;
    for (const Access& access : trace) relayOn = relayOn || (access.what == "out,0x242,0x1B" && access.ms > 1800);
    EXPECT_TRUE(relayOn);
    EXPECT_TRUE(Shows(ScreenLines("after.txt"), "PAVZA.dat")) << "back in the editor";
}

// Row 1 switches output 1 on for half a second, row 2 output 2 for ten seconds; the end
// row switches relay 1 on.
std::string LongRowScript(const std::string& name = "DOLGA") {
    const std::string rows = TypeAt(0, "0.5") + TypeAt(22, "1") + TypeAt(19, "KRATKA") + "Down\n" + TypeAt(0, "10") +
                             TypeAt(23, "1") + TypeAt(19, "DOLGA") + "Down\n" + TypeAt(0, "1") + TypeAt(15, "1") +
                             TypeAt(19, "KONEC") + "Down\n";
    return "Enter\nF1\n\"" + name + "\"\nEnter\n" + rows + "Alt-F3\n";
}

// The index of the access after the card's longest silence.
std::size_t AfterLongestSilence(const std::vector<Access>& trace) {
    std::size_t after = 1;
    for (std::size_t i = 1; i < trace.size(); ++i)
        if (trace[i].ms - trace[i - 1].ms > trace[after].ms - trace[after - 1].ms) after = i;
    return after;
}

TEST_F(PauseRuns, AKeyWhilePausedGoesToTheEndRowAtOnce) {
    struct Case {
        const char* name;
        const char* hold;  // script items that leave the run paused
        const char* table;
    };
    const Case cases[] = {
        {"stepped to the end of row 1", "wait 100\nstep\n", "KORAK"},
        {"paused 3 s into row 2's 10 s", "wait 3500\npause\n", "PAVZA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = Run(LongRowScript(c.table) + "F8\n" + c.hold + "wait 1000\nSpace\nwait 2000\ntrace trace.csv\n");
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        const auto trace = TraceOf(Out("trace.csv"));
        ASSERT_GT(trace.size(), 3u);
        // The silence is the pause (and the part of row 2 before it); the key ends it, and
        // the end row follows at once: its input read, then its relay.
        const std::size_t after = AfterLongestSilence(trace);
        ASSERT_LT(after + 1, trace.size()) << "nothing after the key";
        EXPECT_EQ(trace[after].what, "in,0x252,0x00");
        EXPECT_EQ(trace[after + 1].what, "out,0x242,0x1B") << "the key did not go to the end row";
        for (std::size_t i = after; i < trace.size(); ++i)
            EXPECT_NE(trace[i].what, "out,0x240,0x02") << "the key ran row 2 at " << trace[i].ms;
    }
}

// Stepped, the hint line and the panel say so; the panel's bar, its conditions and the
// lit outputs are all the row just run, and resumed the hint line is as it was.
TEST_F(PauseRuns, APausedRunSaysSoOnTheHintLineAndThePanel) {
    auto result = Run(LongRowScript() + "F8\nwait 100\nshot before.png\nstep\nwait 1000\nshot stepped.png\n" +
                      "panel-shot panel.png\nresume\nwait 100\nshot resumed.png\nSpace\nwait 3000\n");
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const platform::RgbImage before = platform::ReadPng(Out("before.png").string()),
                             stepped = platform::ReadPng(Out("stepped.png").string()),
                             resumed = platform::ReadPng(Out("resumed.png").string());
    ASSERT_EQ(before.pixels.size(), 640u * 480u);
    ASSERT_EQ(stepped.pixels.size(), before.pixels.size());
    ASSERT_EQ(resumed.pixels.size(), before.pixels.size());
    auto hintLine = [](const platform::RgbImage& image) {
        std::vector<platform::Rgb> pixels;
        for (int y = 452; y < 480; ++y)
            for (int x = 0; x < 318; ++x) pixels.push_back(image.pixels[static_cast<std::size_t>(y * 640 + x)]);
        return pixels;
    };
    EXPECT_NE(hintLine(stepped), hintLine(before)) << "the hint line does not say KORAK";
    EXPECT_EQ(hintLine(resumed), hintLine(before));

    const platform::RgbImage panel = platform::ReadPng(Out("panel.png").string());
    auto at = [&](int x, int y) { return panel.pixels[static_cast<std::size_t>(y * panel.width + x)]; };
    constexpr platform::Rgb kBar = platform::kDefaultPalette[1], kNotice = platform::kDefaultPalette[14];
    EXPECT_EQ(at(5, cardpanel::RunLine(0)), kBar) << "row 1 is not the highlighted row";
    EXPECT_NE(at(5, cardpanel::RunLine(1)), kBar);
    const cardpanel::Point lamp1 = cardpanel::OutputLamp(1), lamp2 = cardpanel::OutputLamp(2);
    EXPECT_NE(at(lamp1.x, lamp1.y), at(lamp2.x, lamp2.y)) << "row 1's output is not lit";
    bool notice = false;
    for (int x = 8; x < 100; ++x)
        for (int y = cardpanel::RunLine(8); y < cardpanel::RunLine(8) + 8; ++y) notice = notice || at(x, y) == kNotice;
    EXPECT_TRUE(notice) << "the panel shows no step notice";
}

TEST_F(PauseRuns, PauseOutsideARunIsAnErrorOfTheScript) {
    auto result = Run("Enter\npause\n");
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.errors.find("pause: no table is running"), std::string::npos) << result.errors;
}

}  // namespace
}  // namespace scenarios
