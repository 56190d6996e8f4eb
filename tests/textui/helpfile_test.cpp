/*
 * Checks help files by a round trip in memory: source text is compiled, written to a stream and
 * read back through THelpFile, both whole and with bytes cut off or changed. A last test lays out
 * a topic built by hand and checks its lines and cross-references. Line and reference positions
 * depend on the width, so SetWidth is called before they are asked for.
 */
#include "textui/helpfile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "helpc/helpcompiler.h"
#include "help_printing.h"

namespace {

using namespace textui;
using helpc::CompileHelpSource;
using helpc::WriteHelpFile;

// The help file takes over the stream; tests reach it again through Stream() to see its status.
THelpFile FileOf(std::string bytes) { return THelpFile(std::make_unique<TMemoryStream>(std::move(bytes))); }

// The source is the text passed in; T.TXT is only a name handed to the compiler, and no such file
// is read. Compile errors fail the test through EXPECT, as ASSERT cannot be used in a function
// that returns a value.
std::string HelpBytes(std::string_view source) {
    const auto compiled = CompileHelpSource(source, "T.TXT");
    EXPECT_TRUE(compiled.errors.empty());
    TMemoryStream stream;
    WriteHelpFile(stream, compiled.topics);
    return stream.Bytes();
}

// The contexts 0, 2 and 9 leave gaps, so 5 can serve as a missing one. References point both
// forward and back. The damaged-count test works out an offset from the number of topics, so a new
// topic here changes it.
constexpr std::string_view smallSource =
    ".topic Uvod=0\n"
    "Glej {drugo stran:Druga} in {tretjo:Tretja}.\n"
    " ohranjeno\n"
    ".topic Druga=2\n"
    "Druga stran.\n"
    ".topic Tretja=9\n"
    "Nazaj na {uvod:Uvod}.\n";

TEST(HelpFileTest, CompiledTopicsReadBackUnchanged) {
    const auto compiled = CompileHelpSource(smallSource, "T.TXT");
    THelpFile file = FileOf(HelpBytes(smallSource));
    EXPECT_EQ(file.Contexts(), (std::vector<int>{0, 2, 9}));
    for (const auto& [context, topic] : compiled.topics) {
        SCOPED_TRACE(context);
        const auto read = file.GetTopic(context);
        EXPECT_EQ(read->Paragraphs(), topic.Paragraphs());
        EXPECT_EQ(read->CrossRefs(), topic.CrossRefs());
    }
    // Reading the topics must not have left the stream in an error state.
    EXPECT_EQ(file.Stream().status, stOk);
}

TEST(HelpFileTest, MissingContextGivesTheNoHelpText) {
    THelpFile file = FileOf(HelpBytes(smallSource));
    const auto topic = file.GetTopic(5);
    // Wide enough for the whole message, which then takes one line.
    topic->SetWidth(60);
    ASSERT_EQ(topic->NumLines(), 1);
    EXPECT_EQ(topic->GetLine(0), "No help available in this context.");
    EXPECT_EQ(topic->NumCrossRefs(), 0);
}

// Text that is not a help file gives an empty index without an error, whereas a file too short to
// read from sets the stream's status.
TEST(HelpFileTest, ForeignFileHasNoTopicsAndShortFileIsAStreamError) {
    THelpFile foreign = FileOf("SEKVENCNA PROGRAMSKA DATOTEKA");
    EXPECT_TRUE(foreign.Contexts().empty());
    EXPECT_EQ(foreign.Stream().status, stOk);
    THelpFile empty = FileOf("");
    EXPECT_NE(empty.Stream().status, stOk);
}

// Every cut and every single-byte change of a real file: no crash, no huge allocation,
// and every topic the index still names can be asked for and laid out.
TEST(HelpFileTest, SurvivesEveryTruncationAndByteChange) {
    const std::string good = HelpBytes(smallSource);
    auto exercise = [](std::string bytes) {
        THelpFile file = FileOf(std::move(bytes));
        for (int context : file.Contexts()) {
            auto topic = file.GetTopic(context);
            // Narrow enough to wrap the first paragraph, whose text without the braces is 27
            // characters long.
            topic->SetWidth(20);
            for (int i = 0; i < topic->NumCrossRefs(); ++i) {
                TPoint where;
                int length = 0, ref = 0;
                topic->GetCrossRef(i, where, length, ref);
                // A reference may reach at most one cell past its line: at column 5 with length
                // 11, the line needs 15 characters or more.
                EXPECT_LE(where.x + length, static_cast<int>(topic->GetLine(where.y).size()) + 1);
            }
        }
    };
    for (std::size_t cut = 0; cut < good.size(); ++cut) exercise(good.substr(0, cut));
    for (std::size_t at = 0; at < good.size(); ++at)
        for (char value : {'\x00', '\x7F', '\xFF'}) {
            // Starts from the good bytes each time, so one byte at most differs.
            std::string damaged = good;
            damaged[at] = value;
            exercise(damaged);
        }
}

TEST(HelpFileTest, DamagedTopicCountShowsNoHelpWithoutAllocating) {
    std::string bytes = HelpBytes(smallSource);
    // Topic data begins after 8 bytes and three index entries of 6 bytes, at offset 26. Its first
    // two bytes, the count, are set to the highest value.
    const std::size_t firstTopic = 8 + 3 * 6;
    bytes[firstTopic] = '\xFF';
    bytes[firstTopic + 1] = '\xFF';
    THelpFile file = FileOf(bytes);
    auto topic = file.GetTopic(0);
    EXPECT_EQ(topic->Paragraphs().front().text, noHelpText);
    // The damage stays within its own topic.
    EXPECT_EQ(file.GetTopic(2)->Paragraphs().front().text, "Druga stran.");
}

// refAt is column and line of the reference's start; refLength counts only the part on that line.
struct WrapCase {
    const char* name;
    int width;
    std::vector<std::string> lines;
    TPoint refAt;
    int refLength;
};

TEST(HelpTopicTest, WrapsAtBlanksAndPlacesCrossRefs) {
    // "Glej " + ref "drugo stran" (offset 5, length 11) + " zdaj."
    THelpTopic topic;
    topic.AddParagraph("Glej drugo stran zdaj.", true);
    topic.AddParagraph(" kept line that is long", false);
    // In order: target context, paragraph, offset and length.
    topic.AddCrossRef({2, 0, 5, 11});
    const WrapCase cases[] = {
        {"all fits", 40, {"Glej drugo stran zdaj.", " kept line that is long"}, {5, 0}, 11},
        {"break before the ref, not inside it", 12, {"Glej", "drugo stran", "zdaj.", " kept line that is long"}, {0, 1}, 11},
        {"ref longer than a line breaks inside", 8, {"Glej", "drugo", "stran", "zdaj.", " kept line that is long"}, {0, 1}, 5},
        {"word longer than a line is cut", 3, {"Gle", "j", "dru", "go", "str", "an", "zda", "j.", " kept line that is long"}, {0, 2}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lays out the same topic anew from its stored paragraphs. At width 12 "Glej drugo" would
        // fit, but the 11-character reference moves whole to the next line. At width 8 it cannot
        // fit and breaks at its blank, leaving 5 characters on its first line. The kept line is
        // never cut.
        topic.SetWidth(c.width);
        std::vector<std::string> lines;
        for (int i = 0; i < topic.NumLines(); ++i) lines.emplace_back(topic.GetLine(i));
        EXPECT_EQ(lines, c.lines);
        TPoint where;
        int length = 0, ref = 0;
        topic.GetCrossRef(0, where, length, ref);
        EXPECT_EQ(where, c.refAt);
        EXPECT_EQ(length, c.refLength);
        EXPECT_EQ(ref, 2);
    }
}

}  // namespace
