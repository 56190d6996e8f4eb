#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/cp852.h"
#include "platform/dos.h"
#include "scenarios/scenario.h"
#include "textui/helpfile.h"
#include "textui/stream.h"

namespace scenarios {
namespace {
namespace fs = std::filesystem;

// The opening words of a topic of the installed help file, as the screen shows them.
std::string TopicOpening(int context) {
    const fs::path drive = fs::temp_directory_path() / "dronvik-help-topics";
    fs::create_directories(drive);
    fs::copy_file(fs::path(DRONVIK_DATA_DIR) / "RIDIZIV.HLP", drive / "RIDIZIV.HLP",
                  fs::copy_options::overwrite_existing);
    platform::dos::MountDriveC(drive);
    textui::THelpFile file(std::make_unique<textui::TDosStream>("C:\\RIDIZIV.HLP", textui::stOpenRead));
    auto topic = file.GetTopic(context);
    topic->SetWidth(40);
    for (int i = 0; i < topic->NumLines(); ++i) {
        std::string line(topic->GetLine(i));
        line.erase(0, line.find_first_not_of(' '));
        if (!line.empty()) return platform::Cp852ToUtf8(line.substr(0, 24));
    }
    return {};
}

class Help : public Scenario {};

TEST_F(Help, FollowsTheHighlightedMenuItemAndTheDialogInForce) {
    const std::string topic3 = TopicOpening(3), topic5 = TopicOpening(5);
    ASSERT_FALSE(topic3.empty());
    ASSERT_NE(topic3, topic5);
    auto result = Run(
        "Enter\nAlt-S\nF9\nscreen item.txt\nF9\nscreen again.txt\nEsc\nEsc\n"
        "F10\nF9\nscreen wiring.txt\nEsc\nscreen back.txt\n");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_TRUE(Shows(ScreenLines("item.txt"), topic3)) << topic3;
    EXPECT_TRUE(Shows(ScreenLines("item.txt"), " Pomoč okno "));
    // Help inside help does nothing: the same topic stays.
    EXPECT_EQ(ScreenLines("again.txt"), ScreenLines("item.txt"));
    EXPECT_TRUE(Shows(ScreenLines("wiring.txt"), topic5)) << topic5;
    const auto back = ScreenLines("back.txt");
    EXPECT_FALSE(Shows(back, " Pomoč okno "));
    EXPECT_TRUE(Shows(back, "SHEMA PRIKLJUCITEV LUCI SEMAFORJA"));
}

TEST_F(Help, WithoutAHelpFileNothingHappensAndTheProgramGoesOn) {
    auto result = Run("Enter\nF9\nscreen missing.txt\nF10\nscreen wiring.txt\nEsc\n",
                      {"DRONVIK_DATA=" + (DriveC().parent_path() / "no-data").string()});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_FALSE(Shows(ScreenLines("missing.txt"), " Pomoč okno "));
    EXPECT_TRUE(Shows(ScreenLines("wiring.txt"), "SHEMA PRIKLJUCITEV LUCI SEMAFORJA"));
}

}  // namespace
}  // namespace scenarios
