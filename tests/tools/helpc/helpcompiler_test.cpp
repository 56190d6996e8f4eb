/*
 * Feeds help sources held in strings to the compiler and checks both outcomes. Malformed source
 * must give an error with file and line and no topics; valid source must give topics keyed by
 * context number, with their paragraphs and cross-references.
 */
#include "helpc/helpcompiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textui/help_printing.h"

namespace {

using namespace textui;
using namespace helpc;

struct ErrorCase {
    const char* name;
    const char* source;
    const char* error;
};

TEST(HelpCompilerTest, RejectsMalformedSourceWithFileAndLine) {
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
        // Guards front() below, which must not be called on an empty list.
        ASSERT_FALSE(compiled.errors.empty());
        // Only the first error is compared; further ones may follow it.
        EXPECT_EQ(compiled.errors.front(), c.error);
        // One bad line discards the whole result, including topics that were well formed.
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
    ASSERT_TRUE(compiled.errors.empty()) << compiled.errors.front();
    ASSERT_EQ(compiled.topics.size(), 3u);  // Drugo counts up from Uvod and shares its text
    const THelpTopic& uvod = compiled.topics.at(0);
    EXPECT_EQ(compiled.topics.at(1).Paragraphs(), uvod.Paragraphs());
    // Plain lines join with one space into a paragraph flagged true. An indented line stays
    // separate, keeps its inner blanks and loses its trailing ones. Blank lines count only between
    // text, so those after .topic and before .TOPIC leave nothing.
    const std::vector<THelpParagraph> expected = {
        {"Prva vrstica se nadaljuje tukaj.", true},
        {" ohranjena  vrstica", false},
        {"", false},
        {"Cilj in \x9F", true},  // č in code page 852
    };
    EXPECT_EQ(uvod.Paragraphs(), expected);
    // Each entry holds target context, paragraph index, offset and length. "Prva vrstica se
    // nadaljuje " is 26 characters long, so "tukaj" starts at 26; the empty paragraph counts too,
    // which makes the last one index 3.
    const std::vector<TCrossRef> refs = {{7, 0, 26, 5}, {7, 3, 0, 4}};
    EXPECT_EQ(uvod.CrossRefs(), refs);
    EXPECT_EQ(compiled.topics.at(7).Paragraphs().size(), 1u);
}

}  // namespace
