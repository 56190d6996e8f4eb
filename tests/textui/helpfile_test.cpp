/*
 * Follows help text from source to screen: compiled into topics, written to a byte stream, read
 * back by context number and broken into lines of a given width. Everything stays in memory, so a
 * test can cut or change the bytes before reading them. Bad source must give a located error and
 * no topics, while a damaged file must still open and answer with the no-help text where a topic
 * cannot be read.
 */
#include "textui/helpfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp852.h"

namespace textui {
// Both printers have to be in the namespace of their types, where GoogleTest finds them by
// argument-dependent lookup; a failed comparison then shows readable values instead of raw bytes.
void PrintTo(const THelpParagraph& p, std::ostream* os) { *os << (p.wrap ? "wrap \"" : "kept \"") << p.text << '"'; }
void PrintTo(const TCrossRef& r, std::ostream* os) {
    *os << "ref " << r.ref << " at " << r.paragraph << ":" << r.offset << "+" << r.length;
}
}  // namespace textui

namespace {

using namespace textui;

struct ErrorCase {
    const char* name;
    const char* source;
    const char* error;
};

TEST(HelpCompilerTest, RejectsMalformedSourceWithFileAndLine) {
    // A duplicate is reported at its second use, with the line of the first in brackets. A name
    // without a number counts up from the one before, so B in "A=1, B" is 2 and clashes with C=2.
    // An unclosed brace is reported where it was opened.
    const ErrorCase cases[] = {
        {"unknown directive", ".topic A=1\ntext\n.title x\n", "T.TXT:3: unknown directive .title"},
        {"duplicate context", ".topic A=1\n.topic B=1\n", "T.TXT:2: duplicate context 1 (line 1)"},
        {"counted-up duplicate", ".topic A=1, B\n.topic C=2\n", "T.TXT:2: duplicate context 2 (line 1)"},
        {"duplicate name", ".topic A=1\n.topic A=2\n", "T.TXT:2: duplicate topic name A"},
        {"missing topic", ".topic A=1\nsee\n{this:Nowhere}\n", "T.TXT:3: reference to a missing topic Nowhere"},
        {"text names a missing topic", ".topic A=1\n{Other}\n", "T.TXT:2: reference to a missing topic Other"},
        {"outside CP852", ".topic A=1\nEuro \xE2\x82\xAC\n", "T.TXT:2: character U+20AC is not in code page 852"},
        {"invalid UTF-8", ".topic A=1\nbad \xC4\n", "T.TXT:2: invalid UTF-8"},
        {"unclosed brace", ".topic A=1\nsee {A\nmore}\n", "T.TXT:2: unclosed brace"},
        {"nested brace", ".topic A=1\n{a{b}}\n", "T.TXT:2: '{' inside a cross-reference"},
        {"stray closing brace", ".topic A=1\na}\n", "T.TXT:2: '}' without '{'"},
        {"empty cross-reference", ".topic A=1\n{:A}\n", "T.TXT:2: empty cross-reference"},
        {"text before a topic", "\nloose\n.topic A=1\n", "T.TXT:2: text before the first .topic"},
        {"bad number", ".topic A=x1\n", "T.TXT:1: bad context number x1"},
        {"number out of range", ".topic A=65536\n", "T.TXT:1: bad context number 65536"},
        {"no name", ".topic\n", "T.TXT:1: topic without a name"},
        {"bad name", ".topic 1A=3\n", "T.TXT:1: bad topic name 1A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto compiled = CompileHelpSource(c.source, "T.TXT");
        ASSERT_FALSE(compiled.errors.empty());
        // Only the first error is compared; the source may cause more.
        EXPECT_EQ(compiled.errors.front(), c.error);
        // One error discards all topics, including those that were well formed.
        EXPECT_TRUE(compiled.topics.empty());
    }
}

TEST(HelpCompilerTest, ParagraphsKeptLinesNamesAndCrossRefs) {
    const auto compiled = CompileHelpSource(
        ".topic Uvod=0, Drugo\n"
        "\n"
        "Prva vrstica\n"
        "se nadaljuje {tukaj:Cilj}.\r\n"
        " ohranjena  vrstica   \n"
        "\n"
        "{Cilj} in č\n"
        "\n"
        "\n"
        ".TOPIC Cilj=7\n"
        "Konec.\n",
        "T.TXT");
    // The message is evaluated only on failure, when there is a first error to show.
    ASSERT_TRUE(compiled.errors.empty()) << compiled.errors.front();
    ASSERT_EQ(compiled.topics.size(), 3u);  // Drugo counts up from Uvod and shares its text
    const THelpTopic& uvod = compiled.topics.at(0);
    EXPECT_EQ(compiled.topics.at(1).Paragraphs(), uvod.Paragraphs());
    // Plain lines are joined with a blank until an empty line or a kept one. A leading blank keeps
    // a line as it is, apart from blanks at its end. The empty line after the kept one becomes a
    // paragraph, while those at the start and end of the topic vanish.
    const std::vector<THelpParagraph> expected = {
        {"Prva vrstica se nadaljuje tukaj.", true},
        {" ohranjena  vrstica", false},
        {"", false},
        {"Cilj in \x9F", true},  // č in code page 852
    };
    EXPECT_EQ(uvod.Paragraphs(), expected);
    // Offsets count in the joined text without braces and targets: "Prva vrstica se nadaljuje " is
    // 26 characters long, so "tukaj" starts at 26. A reference without a colon uses its text as
    // the topic name too.
    const std::vector<TCrossRef> refs = {{7, 0, 26, 5}, {7, 3, 0, 4}};
    EXPECT_EQ(uvod.CrossRefs(), refs);
    // Also shows that the directive is recognised in capitals.
    EXPECT_EQ(compiled.topics.at(7).Paragraphs().size(), 1u);
}

// The help file takes ownership of the stream.
THelpFile FileOf(std::string bytes) { return THelpFile(std::make_unique<TMemoryStream>(std::move(bytes))); }

std::string HelpBytes(std::string_view source) {
    const auto compiled = CompileHelpSource(source, "T.TXT");
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(compiled.errors.empty());
    TMemoryStream stream;
    WriteHelpFile(stream, compiled.topics);
    return stream.Bytes();
}

// Three topics with gaps in their numbers: 5 is free for the missing-context test, and the offset
// in the damaged-count test relies on there being three.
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
    // Contexts come in ascending order, without entries for the gaps.
    EXPECT_EQ(file.Contexts(), (std::vector<int>{0, 2, 9}));
    for (const auto& [context, topic] : compiled.topics) {
        SCOPED_TRACE(context);
        const auto read = file.GetTopic(context);
        EXPECT_EQ(read->Paragraphs(), topic.Paragraphs());
        EXPECT_EQ(read->CrossRefs(), topic.CrossRefs());
    }
    EXPECT_EQ(file.Stream().status, stOk);
}

TEST(HelpFileTest, MissingContextGivesTheNoHelpText) {
    THelpFile file = FileOf(HelpBytes(smallSource));
    const auto topic = file.GetTopic(5);
    topic->SetWidth(60);
    // At width 60 the message fits on one line.
    ASSERT_EQ(topic->NumLines(), 1);
    EXPECT_EQ(topic->GetLine(0), "No help available in this context.");
    EXPECT_EQ(topic->NumCrossRefs(), 0);
}

TEST(HelpFileTest, ForeignFileHasNoTopicsAndShortFileIsAStreamError) {
    THelpFile foreign = FileOf("SEKVENCNA PROGRAMSKA DATOTEKA");
    EXPECT_TRUE(foreign.Contexts().empty());
    // Foreign content is not a stream error, only a file without topics; the empty file below
    // fails because there is nothing to read.
    EXPECT_EQ(foreign.Stream().status, stOk);
    THelpFile empty = FileOf("");
    EXPECT_NE(empty.Stream().status, stOk);
}

// Every cut and every single-byte change of a real file: no crash, no huge allocation,
// and every topic the index still names can be asked for and laid out.
TEST(HelpFileTest, SurvivesEveryTruncationAndByteChange) {
    const std::string good = HelpBytes(smallSource);
    // Goes through all the index still offers, lays it out narrowly enough to force wrapping, and
    // looks up the line of each reference, so a bad offset would show up here.
    auto exercise = [](std::string bytes) {
        THelpFile file = FileOf(std::move(bytes));
        for (int context : file.Contexts()) {
            auto topic = file.GetTopic(context);
            topic->SetWidth(20);
            for (int i = 0; i < topic->NumCrossRefs(); ++i) {
                TPoint where;
                int length = 0, ref = 0;
                topic->GetCrossRef(i, where, length, ref);
                EXPECT_LE(where.x + length, static_cast<int>(topic->GetLine(where.y).size()) + 1);
            }
        }
    };
    for (std::size_t cut = 0; cut < good.size(); ++cut) exercise(good.substr(0, cut));
    for (std::size_t at = 0; at < good.size(); ++at)
        for (char value : {'\x00', '\x7F', '\xFF'}) {
            // Starts from the good bytes each time, so that no more than one byte differs.
            std::string damaged = good;
            damaged[at] = value;
            exercise(damaged);
        }
}

TEST(HelpFileTest, DamagedTopicCountShowsNoHelpWithoutAllocating) {
    std::string bytes = HelpBytes(smallSource);
    // The first topic starts at 8 + 18 = 26, behind one 6-byte entry for each of the three topics;
    // a topic added to smallSource would move it.
    const std::size_t firstTopic = 8 + 3 * 6;
    bytes[firstTopic] = '\xFF';
    bytes[firstTopic + 1] = '\xFF';
    THelpFile file = FileOf(bytes);
    auto topic = file.GetTopic(0);
    EXPECT_EQ(topic->Paragraphs().front().text, noHelpText);
    // The damage stays within its own topic, and the next one still reads.
    EXPECT_EQ(file.GetTopic(2)->Paragraphs().front().text, "Druga stran.");
}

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
    // Target 2, paragraph 0, offset 5, length 11.
    topic.AddCrossRef({2, 0, 5, 11});
    const WrapCase cases[] = {
        {"all fits", 40, {"Glej drugo stran zdaj.", " kept line that is long"}, {5, 0}, 11},
        {"break before the ref, not inside it", 12, {"Glej", "drugo stran", "zdaj.", " kept line that is long"}, {0, 1}, 11},
        {"ref longer than a line breaks inside", 8, {"Glej", "drugo", "stran", "zdaj.", " kept line that is long"}, {0, 1}, 5},
        {"word longer than a line is cut", 3, {"Gle", "j", "dru", "go", "str", "an", "zda", "j.", " kept line that is long"}, {0, 2}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same topic is laid out again for each case, so lines and reference positions must be
        // worked out anew from the paragraphs.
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
