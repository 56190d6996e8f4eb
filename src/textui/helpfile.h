#pragma once
// Help topics and the help file: a topic is a list of paragraphs (wrapped or kept as they
// are) with cross-references to other topics; the file indexes topics by help context.
// The help compiler that writes such files is a build tool (tools/helpc).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "textui/objects.h"
#include "textui/stream.h"

namespace textui {

struct THelpParagraph {
    std::string text;  // CP852, without line ends
    bool wrap = true;  // false: one line kept as it is
    friend bool operator==(const THelpParagraph&, const THelpParagraph&) = default;
};

// A highlighted run of a paragraph's text that leads to the topic of `ref`.
struct TCrossRef {
    int ref = 0;
    int paragraph = 0;
    int offset = 0;  // in the paragraph's text
    int length = 0;
    friend bool operator==(const TCrossRef&, const TCrossRef&) = default;
};

class THelpTopic {
public:
    void AddParagraph(std::string text, bool wrap);
    void AddCrossRef(const TCrossRef& crossRef);
    const std::vector<THelpParagraph>& Paragraphs() const { return paragraphs_; }
    const std::vector<TCrossRef>& CrossRefs() const { return crossRefs_; }

    // Lays the text out `width` columns wide: wrapped paragraphs break at blanks (not
    // inside a cross-reference when it fits on a line), kept lines stay whole.
    void SetWidth(int width);
    int NumLines() const { return static_cast<int>(lines_.size()); }
    std::string_view GetLine(int line) const;
    // The longest line, for the horizontal scroll range.
    int MaxLineLength() const;
    int NumCrossRefs() const { return static_cast<int>(crossRefs_.size()); }
    // Where cross-reference `i` shows at the current width (cut at its line's end).
    void GetCrossRef(int i, TPoint& location, int& length, int& ref) const;

private:
    struct Line {
        int paragraph, start, length;
    };
    void WrapParagraph(int index);
    bool InsideCrossRef(int paragraph, int offset) const;
    std::vector<THelpParagraph> paragraphs_;
    std::vector<TCrossRef> crossRefs_;
    std::vector<Line> lines_;
    int width_ = 0;
};

// The file's header and index, as the help compiler writes them (docs/helpfile.md):
// magic, u16 version, u16 topic count, then per topic u16 context and u32 offset.
namespace helpfile {
inline constexpr std::array<char, 4> magic = {'D', 'V', 'H', 'F'};
inline constexpr std::uint16_t version = 1;
inline constexpr std::int32_t headerSize = 8;
inline constexpr std::int32_t indexEntrySize = 6;
}  // namespace helpfile

// The text of the topic that a file without the asked context gives.
inline constexpr std::string_view noHelpText = "No help available in this context.";

class THelpFile {
public:
    // Reads the index. A file that is not a help file has no topics; a file cut short
    // leaves its stream in error, for the caller to give up on.
    explicit THelpFile(std::unique_ptr<TStream> aStream);

    // The topic of `context`; for a missing or damaged one, a topic saying no help is there.
    std::unique_ptr<THelpTopic> GetTopic(int context);
    bool HasTopic(int context) const { return index_.contains(context); }
    std::vector<int> Contexts() const;
    TStream& Stream() { return *stream_; }

private:
    std::unique_ptr<THelpTopic> ReadTopic(std::int32_t offset);
    std::unique_ptr<TStream> stream_;
    std::map<int, std::int32_t> index_;  // context -> topic offset
};

}  // namespace textui
