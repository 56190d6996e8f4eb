#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

#include "platform/cp852.h"
#include "platform/dos.h"
#include "scenarios/scenario.h"
#include "tables/tablekinds.h"
#include "textui/helpfile.h"
#include "textui/stream.h"

namespace scenarios {
namespace {
namespace fs = std::filesystem;

class Help : public Scenario {
protected:
    // A topic of the installed help file, read through a drive of this test's own.
    std::unique_ptr<textui::THelpTopic> InstalledTopic(int context) {
        // A directory beside the scenario's own drive C:, so the copied help file does not turn up
        // among the files the program sees there.
        const fs::path drive = DriveC().parent_path() / "help";
        fs::create_directories(drive);
        // Tests ask for several topics and each request copies the file again, which would fail on
        // the second one without overwriting.
        fs::copy_file(fs::path(DRONVIK_DATA_DIR) / "RIDIZIV.HLP", drive / "RIDIZIV.HLP",
                      fs::copy_options::overwrite_existing);
        // Has to come before the stream is opened, because the name C:\RIDIZIV.HLP is resolved
        // through the mounted drive.
        platform::dos::MountDriveC(drive);
        textui::THelpFile file(std::make_unique<textui::TDosStream>("C:\\RIDIZIV.HLP", textui::stOpenRead));
        return file.GetTopic(context);
    }

    // A topic's text in UTF-8, its paragraphs joined by newlines.
    std::string TopicText(int context) {
        const auto topic = InstalledTopic(context);
        std::string text;
        // The last paragraph gets a newline too, so a comparison with a whole topic has to add
        // one.
        for (const auto& paragraph : topic->Paragraphs()) text += paragraph.text + "\n";
        return platform::Cp852ToUtf8(text);
    }

    // The opening words of a topic, as the screen shows them.
    std::string TopicOpening(int context) {
        auto topic = InstalledTopic(context);
        // The lines depend on the width, so it is set before they are counted or read.
        topic->SetWidth(40);
        for (int i = 0; i < topic->NumLines(); ++i) {
            std::string line(topic->GetLine(i));
            // On a blank line the search gives npos and the erase empties the line, so it is
            // skipped below.
            line.erase(0, line.find_first_not_of(' '));
            // The cut is made while a character is still one byte; after the conversion it could
            // split a letter such as č. 24 characters are few enough to stand on one line of the
            // help window.
            if (!line.empty()) return platform::Cp852ToUtf8(line.substr(0, 24));
        }
        return {};
    }
};

TEST_F(Help, FollowsTheHighlightedMenuItemAndTheDialogInForce) {
    const std::string topic3 = TopicOpening(3), topic5 = TopicOpening(5);
    // An empty opening, or the same one for both topics, could not show which topic is on the
    // screen, so the test stops here in that case.
    ASSERT_FALSE(topic3.empty());
    ASSERT_NE(topic3, topic5);
    // The first F9 asks for help on the highlighted menu item and the second is pressed inside the
    // help window. Two Esc then close the help and the menu. F10 opens the wiring picture, F9 its
    // help, and a single Esc must leave the picture standing.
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

// Right after a run the table's window is window 1 again, and F8 refuses: F9 in that box
// says which window to close and how.
TEST_F(Help, TheRefusedStartSaysWhichWindowToCloseAndHow) {
    auto result = Run("Enter\nF1\n\"G.DAT\"\nEnter\nAlt-F3\nF8\nwait 100\nSpace\nwait 100\n"
                      "F8\nscreen refused.txt\nF9\nscreen help.txt\nEsc\nEsc\n");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_TRUE(Shows(ScreenLines("refused.txt"), "Shrani programsko tabelo"));
    const std::string text = TopicText(30);
    EXPECT_TRUE(Shows(ScreenLines("help.txt"), TopicOpening(30))) << TopicOpening(30);
    for (const char* step : {"okno s številko 1", "Alt-1", "Alt-F3", "F8", "Napoti je okno", "Ctrl-F8"})
        EXPECT_NE(text.find(step), std::string::npos) << step;
}

// Each has a topic of its own, not the overview.
TEST_F(Help, TheDeleteQuestionAndTheMeasurementItemHaveTheirOwnTopics) {
    struct Case {
        const char* name;
        const char* reach;  // script lines that leave it in front, from the desktop
        int topic;
    };
    const Case cases[] = {
        {"delete question", "F1\n\"PROBA.DAT\"\nEnter\n\"1\"\nDown\nUp\nCtrl-Del\n", 31},
        {"Meritve menu item", "Alt-M\n", 10},
    };
    const std::string overview = TopicOpening(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string opening = TopicOpening(c.topic);
        ASSERT_NE(opening, overview);
        auto result = Run(std::string("Enter\n") + c.reach + "F9\nscreen help.txt\nEsc\nEsc\nEsc\n");
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_TRUE(Shows(ScreenLines("help.txt"), opening)) << opening;
    }
}

TEST_F(Help, WithoutAHelpFileNothingHappensAndTheProgramGoesOn) {
    // The no-data directory is not created by this test, so there is no help file to find. F10
    // afterwards shows that the program still takes keys.
    auto result = Run("Enter\nF9\nscreen missing.txt\nF10\nscreen wiring.txt\nEsc\n",
                      {"DRONVIK_DATA=" + (DriveC().parent_path() / "no-data").string()});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_FALSE(Shows(ScreenLines("missing.txt"), " Pomoč okno "));
    EXPECT_TRUE(Shows(ScreenLines("wiring.txt"), "SHEMA PRIKLJUCITEV LUCI SEMAFORJA"));
}

TEST_F(Help, OnATableCellExplainsTheColumnsOfTheTablesKind) {
    struct Case {
        const char* open;  // script lines that open a new table of the kind
        int topic;
    };
    // Each kind opens its table by other keys, but the rest of the script is shared, so each entry
    // has to end with the new table in front.
    const Case cases[] = {
        {"F1\n\"PROBA.DAT\"\nEnter\n", 1},
        {"F2\n\"PROBA.DAT\"\nEnter\nEsc\n", 3},
        {"Alt-M\nEnter\n\"PROBA.DAT\"\nEnter\n", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        const std::string opening = TopicOpening(c.topic);
        auto result = Run(std::string("Enter\n") + c.open + "Tab\nF9\nscreen help.txt\nEsc\nAlt-F3\n");
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_TRUE(Shows(ScreenLines("help.txt"), opening)) << opening;
    }
}

// Whether `text` names the column `caption`, by itself or inside a range such as V1..V8.
bool NamesColumn(const std::string& text, const std::string& caption) {
    if (text.find(caption) != std::string::npos) return true;
    // From here on only a numbered caption can match; one without digits has to stand in the text
    // as it is.
    const std::size_t digits = caption.find_first_of("0123456789");
    if (digits == std::string::npos) return false;
    const std::string prefix = caption.substr(0, digits);
    const int number = std::stoi(caption.substr(digits));
    // For caption V3 in "V1..V8" the prefix is V and the number 3. "..V" is found at 2, the V
    // before it at 0, and the ends read as 1 and 8, so the column is named. Searching on from at +
    // 2 passes the dots just handled, so the loop moves forward to further ranges.
    for (std::size_t at = text.find(".." + prefix); at != std::string::npos; at = text.find(".." + prefix, at + 2)) {
        const std::size_t first = text.rfind(prefix, at);
        if (first == std::string::npos) continue;
        // atoi stops at the first character that is not a digit, so "1..V8" reads as 1.
        const int low = std::atoi(text.c_str() + first + prefix.size());
        const int high = std::atoi(text.c_str() + at + 2 + prefix.size());
        if (low <= number && number <= high) return true;
    }
    return false;
}

TEST_F(Help, EachKindsTopicNamesEveryColumnAndLeadsToEveryColumnGroup) {
    // Numbers of the help topics that explain one group of columns each.
    constexpr int kTime = 14, kInputs = 15, kAnalogWindow = 16, kMotors = 17, kRelays = 18, kComment = 19,
                  kDac = 20, kOutputs = 21, kLamps = 22;
    struct Case {
        tables::TableKind kind;
        int topic;
        std::set<int> groups;
        bool widerThanItsWindow;  // End and Home reach the far columns
    };
    const Case cases[] = {
        {tables::tkGeneral, 1, {kTime, kInputs, kAnalogWindow, kMotors, kRelays, kComment, kDac, kOutputs}, true},
        {tables::tkTrafficLight, 3, {kTime, kInputs, kComment, kLamps}, true},
        {tables::tkMeasurement, 10, {kTime, kInputs, kRelays, kComment, kDac}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        const std::string text = TopicText(c.topic);
        // Converted first, because the separators below are UTF-8 literals.
        std::string captions = platform::Cp852ToUtf8(tables::KindInfo(c.kind).ColumnCaption);
        for (const char* separator : {"│", "║"})
            for (std::size_t at; (at = captions.find(separator)) != std::string::npos;)
                captions.replace(at, std::string(separator).size(), " ");
        std::istringstream words(captions);
        for (std::string caption; words >> caption;) EXPECT_TRUE(NamesColumn(text, caption)) << caption;
        const auto topic = InstalledTopic(c.topic);
        std::set<int> linked;
        for (const auto& reference : topic->CrossRefs()) linked.insert(reference.ref);
        for (int group : c.groups) {
            EXPECT_TRUE(linked.contains(group)) << group;
            // A link alone is not enough: the topic behind it must hold more than the standard
            // text for missing help. The newline is the one TopicText adds after a paragraph.
            EXPECT_NE(TopicText(group), platform::Cp852ToUtf8(std::string(textui::noHelpText)) + "\n") << group;
        }
        if (c.widerThanItsWindow) {
            EXPECT_NE(text.find("End"), std::string::npos);
            EXPECT_NE(text.find("Home"), std::string::npos);
        }
    }
}

TEST_F(Help, SayWhatTheProgramDoes) {
    struct Case {
        int topic;
        const char* wrong;  // what an earlier text promised
        const char* right;
    };
    // Each entry needs both halves: the false statement must be gone and the true one present.
    // Topic 20 has two entries because two of its statements are checked.
    const Case cases[] = {
        // Enter on the last column stays there.
        {13, "nova vrstica", "ostane na mestu"},
        // A graph at its right edge starts its time axis again, D/A write or not.
        {10, "šele ob", "os začne znova na levem robu"},
        {20, "šele ob", "začne časovno os znova na levem robu"},
        // A negative D/A voltage writes 0 V, not full scale.
        {20, "255", "negativna napetost da 0 V"},
        // Alt-X does nothing while a dialog is open.
        {8, "kjerkoli", "izbira datoteke"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        std::string text = TopicText(c.topic);
        // A phrase may run across a line break in the topic, so the breaks become spaces before
        // the search.
        std::replace(text.begin(), text.end(), '\n', ' ');
        EXPECT_EQ(text.find(c.wrong), std::string::npos);
        EXPECT_NE(text.find(c.right), std::string::npos);
    }
}

}  // namespace
}  // namespace scenarios
