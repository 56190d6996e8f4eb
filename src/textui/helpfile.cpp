/*
 * Compiles help source into topics, stores them in a binary file, reads them back one at a time
 * and wraps them for display. CompileHelpSource runs a Compiler over the source, WriteHelpFile
 * puts the topics behind an index of contexts and offsets, and THelpFile loads that index once and
 * seeks to a topic when GetTopic asks. A topic has no lines until SetWidth cuts its paragraphs;
 * GetLine, MaxLineLength and GetCrossRef use that result, so SetWidth must run first, and again
 * after a paragraph is added. Compiled text has one byte per character, so offsets count
 * characters too.
 */
#include "textui/helpfile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>

#include "platform/cp852.h"

namespace textui {

// ---- Topics ----

void THelpTopic::AddParagraph(std::string text, bool wrap) {
    paragraphs_.push_back({std::move(text), wrap});
    // The lines made so far know nothing of the new paragraph until SetWidth runs again.
    width_ = 0;
}

// Taken as given, so the caller must make sure that the reference lies within its paragraph;
// ReadTopic checks this before it calls.
void THelpTopic::AddCrossRef(const TCrossRef& crossRef) { crossRefs_.push_back(crossRef); }

// Both ends are exclusive, since a break just before or just after a reference does not split it.
// With offset 10 and length 5, positions 11 to 14 are inside.
bool THelpTopic::InsideCrossRef(int paragraph, int offset) const {
    return std::any_of(crossRefs_.begin(), crossRefs_.end(), [&](const TCrossRef& r) {
        return r.paragraph == paragraph && offset > r.offset && offset < r.offset + r.length;
    });
}

// Appends the lines of one paragraph to lines_. With width 7, "aaa bbb ccc" breaks at the blank in
// position 7 and gives "aaa bbb" and "ccc".
void THelpTopic::WrapParagraph(int index) {
    const std::string& text = paragraphs_[static_cast<std::size_t>(index)].text;
    const int end = static_cast<int>(text.size());
    auto isBlank = [&](int i) { return text[static_cast<std::size_t>(i)] == ' '; };
    int start = 0;
    while (end - start > width_) {
        // The last blank that lets the line fit, preferably one outside a cross-reference.
        int breakAt = -1;
        // The search begins one past the last column, because a blank there lets the line fill the
        // whole width. It stops before start, so a line found this way is never empty. The second
        // pass accepts blanks inside a reference too.
        for (int pass = 0; pass < 2 && breakAt < 0; ++pass)
            for (int i = start + width_; i > start; --i)
                if (isBlank(i) && (pass == 1 || !InsideCrossRef(index, i))) {
                    breakAt = i;
                    break;
                }
        // A word longer than the width is cut: "abcdefghij" at width 4 becomes "abcd", "efgh" and
        // "ij".
        if (breakAt < 0) {
            lines_.push_back({index, start, width_});
            start += width_;
            continue;
        }
        lines_.push_back({index, start, breakAt - start});
        // The blanks of a break are skipped and belong to no line; GetCrossRef has to allow for
        // references that start in them.
        start = breakAt;
        while (start < end && isBlank(start)) ++start;
    }
    // An empty paragraph still needs one empty line, but one whose rest was only the blanks of a
    // break gets no extra line.
    if (start < end || lines_.empty() || lines_.back().paragraph != index)
        lines_.push_back({index, start, end - start});
}

void THelpTopic::SetWidth(int width) {
    // With a width of 0 WrapParagraph would never move forward.
    width_ = std::max(width, 1);
    lines_.clear();
    for (int i = 0; i < static_cast<int>(paragraphs_.size()); ++i) {
        const auto& paragraph = paragraphs_[static_cast<std::size_t>(i)];
        if (paragraph.wrap)
            WrapParagraph(i);
        else
            lines_.push_back({i, 0, static_cast<int>(paragraph.text.size())});
    }
}

// The result points into the paragraph's text, so it must not outlive the topic or a change to its
// paragraphs. A line number out of range gives an empty view.
std::string_view THelpTopic::GetLine(int line) const {
    if (line < 0 || line >= NumLines()) return {};
    const Line& l = lines_[static_cast<std::size_t>(line)];
    return std::string_view(paragraphs_[static_cast<std::size_t>(l.paragraph)].text)
        .substr(static_cast<std::size_t>(l.start), static_cast<std::size_t>(l.length));
}

// Can exceed the width given to SetWidth, because paragraphs that are not wrapped stay one line
// however long they are.
int THelpTopic::MaxLineLength() const {
    int longest = 0;
    for (const Line& l : lines_) longest = std::max(longest, l.length);
    return longest;
}

// Finds where a reference shows: x is the column, y the line. A bad index throws from at(); a
// length of 0 means that nothing of it shows, as before the first SetWidth.
void THelpTopic::GetCrossRef(int i, TPoint& location, int& length, int& ref) const {
    const TCrossRef& crossRef = crossRefs_.at(static_cast<std::size_t>(i));
    ref = crossRef.ref;
    location = {0, 0};
    length = 0;
    // The last line of the paragraph that starts at or before the reference.
    int found = -1;
    // Lines are stored in text order, so the last match is the line that holds the offset.
    for (int l = 0; l < NumLines(); ++l) {
        const Line& line = lines_[static_cast<std::size_t>(l)];
        if (line.paragraph == crossRef.paragraph && line.start <= crossRef.offset) found = l;
    }
    if (found < 0) return;
    const Line& line = lines_[static_cast<std::size_t>(found)];
    int column = crossRef.offset - line.start;
    int shown = crossRef.length;
    if (column >= line.length && found + 1 < NumLines() &&
        lines_[static_cast<std::size_t>(found) + 1].paragraph == crossRef.paragraph) {
        // It starts in the blanks of a break: it shows at the start of the next line.
        const Line& next = lines_[static_cast<std::size_t>(found) + 1];
        // The skipped blanks are taken off the length. For "see Foo" at width 3 and a reference at
        // offset 3 of length 4, the next line starts at 4, so 3 characters show from column 0.
        shown -= next.start - crossRef.offset;
        column = 0;
        ++found;
        location = {column, found};
        length = std::clamp(shown, 0, next.length);
        return;
    }
    location = {column, found};
    // A reference that runs over the line's end shows just its first part: from column 15 of a
    // line of 20, a length of 12 becomes 5.
    length = std::clamp(shown, 0, std::max(line.length - column, 0));
}

// ---- The file ----
//
// Little-endian. "DVHF", u16 version, u16 topic count, then per topic u16 context and u32
// offset; a topic is u16 paragraph count, per paragraph u8 flags (1 = wrapped), u16 length
// and the bytes, then u16 cross-reference count and per reference u16 ref, paragraph,
// offset and length. The layout is described in docs/helpfile.md.

namespace {

constexpr std::array<char, 4> magic = {'D', 'V', 'H', 'F'};
constexpr std::uint16_t version = 1;
constexpr std::int32_t headerSize = 8;
constexpr std::int32_t indexEntrySize = 6;
// An empty paragraph: the flags byte and the length word. ReadTopic multiplies by it to refuse
// counts that the file cannot hold.
constexpr std::int32_t smallestParagraph = 3;
constexpr std::int32_t crossRefSize = 8;

// The value means something only while the stream's status is stOk; callers check that before they
// keep what they built from it.
std::uint16_t ReadWord(TStream& s) {
    unsigned char b[2];
    s.Read(b, 2);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint32_t ReadLong(TStream& s) {
    unsigned char b[4];
    s.Read(b, 4);
    // Widened before the shift, because a top byte of 0x80 or more would not fit an int when
    // shifted by 24.
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// Writes the low 16 bits and drops the rest, so values must not exceed 65535. The compiler reports
// paragraphs and topics that would.
void PutWord(std::string& out, std::size_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Low word first, which keeps the whole number little-endian: 0x00012345 becomes 45 23 01 00.
void PutLong(std::string& out, std::size_t value) {
    PutWord(out, value & 0xFFFF);
    PutWord(out, (value >> 16) & 0xFFFF);
}

// ReadTopic reads these fields in the same order, so a change here needs the same change there.
std::string TopicBytes(const THelpTopic& topic) {
    std::string out;
    PutWord(out, topic.Paragraphs().size());
    for (const auto& paragraph : topic.Paragraphs()) {
        out.push_back(paragraph.wrap ? '\1' : '\0');
        PutWord(out, paragraph.text.size());
        out += paragraph.text;
    }
    PutWord(out, topic.CrossRefs().size());
    for (const auto& r : topic.CrossRefs()) {
        PutWord(out, static_cast<std::size_t>(r.ref));
        PutWord(out, static_cast<std::size_t>(r.paragraph));
        PutWord(out, static_cast<std::size_t>(r.offset));
        PutWord(out, static_cast<std::size_t>(r.length));
    }
    return out;
}

// Bytes left after the stream's position: what any count read there must fit in.
std::int32_t Remaining(TStream& s) {
    const std::int32_t size = s.GetSize();
    const std::int32_t position = s.GetPos();
    // A stream that cannot tell its size or position counts as having nothing left, so any count
    // above zero is refused.
    return size < 0 || position < 0 ? 0 : size - position;
}

std::unique_ptr<THelpTopic> NoHelpTopic() {
    auto topic = std::make_unique<THelpTopic>();
    topic->AddParagraph(std::string(noHelpText), true);
    return topic;
}

}  // namespace

void WriteHelpFile(TStream& stream, const std::map<int, THelpTopic>& topics) {
    // The index and the topics grow side by side, since each index entry needs the length of the
    // topics before it.
    std::string index(magic.begin(), magic.end());
    PutWord(index, version);
    PutWord(index, topics.size());
    std::string body;
    // Offsets count from the start of the file. Two topics make an index end of 8 + 12 = 20: the
    // first topic lies at 20 and, if it takes 30 bytes, the second at 50.
    const std::size_t bodyStart = headerSize + indexEntrySize * topics.size();
    for (const auto& [context, topic] : topics) {
        PutWord(index, static_cast<std::size_t>(context));
        PutLong(index, bodyStart + body.size());
        body += TopicBytes(topic);
    }
    stream.Write(index.data(), index.size());
    stream.Write(body.data(), body.size());
}

// Loads the index and no topic. Whatever is wrong with the file, index_ then stays empty and
// GetTopic answers with the no-help text. The stream must not be null.
THelpFile::THelpFile(std::unique_ptr<TStream> aStream) : stream_(std::move(aStream)) {
    TStream& s = *stream_;
    const std::int32_t size = s.GetSize();
    if (size < headerSize) {
        s.Error(stReadError, 0);
        return;
    }
    std::array<char, 4> fileMagic{};
    s.Seek(0);
    s.Read(fileMagic.data(), fileMagic.size());
    const std::uint16_t fileVersion = ReadWord(s);
    const std::int32_t count = ReadWord(s);
    if (s.status != stOk || fileMagic != magic || fileVersion != version) return;
    // The count is at most 65535, so this stays below 400000 and cannot overflow.
    const std::int32_t indexEnd = headerSize + count * indexEntrySize;
    if (indexEnd > size) {
        s.Error(stReadError, 0);
        return;
    }
    std::map<int, std::int32_t> index;
    for (std::int32_t i = 0; i < count; ++i) {
        const int context = ReadWord(s);
        const std::uint32_t offset = ReadLong(s);
        // An offset into the header, the index or past the end drops that context alone. The
        // comparison is unsigned so that a huge offset does not turn negative and pass; of two
        // entries for one context the first stays.
        if (offset >= static_cast<std::uint32_t>(indexEnd) && offset < static_cast<std::uint32_t>(size))
            index.emplace(context, static_cast<std::int32_t>(offset));
    }
    // A read error part way through leaves no half-filled index behind.
    if (s.status == stOk) index_ = std::move(index);
}

// The numbers come out in ascending order, as the map keeps them.
std::vector<int> THelpFile::Contexts() const {
    std::vector<int> contexts;
    for (const auto& entry : index_) contexts.push_back(entry.first);
    return contexts;
}

// Returns nullptr for a damaged topic and may leave the stream in error, which GetTopic then
// resets.
std::unique_ptr<THelpTopic> THelpFile::ReadTopic(std::int32_t offset) {
    TStream& s = *stream_;
    s.Seek(offset);
    const std::int32_t paragraphs = ReadWord(s);
    // Counts are checked against the bytes left before anything is built from them: 1000
    // paragraphs need at least 3000 bytes.
    if (s.status != stOk || paragraphs * smallestParagraph > Remaining(s)) return nullptr;
    auto topic = std::make_unique<THelpTopic>();
    // Kept so that the references, which come after the text, can be checked against their
    // paragraphs.
    std::vector<int> lengths;
    for (std::int32_t p = 0; p < paragraphs; ++p) {
        char flags = 0;
        s.Read(&flags, 1);
        const std::int32_t length = ReadWord(s);
        if (s.status != stOk || length > Remaining(s)) return nullptr;
        std::string text(static_cast<std::size_t>(length), '\0');
        s.Read(text.data(), text.size());
        // Just the lowest flag bit is looked at; the others are ignored.
        topic->AddParagraph(std::move(text), (flags & 1) != 0);
        lengths.push_back(length);
    }
    const std::int32_t crossRefs = ReadWord(s);
    if (s.status != stOk || crossRefs * crossRefSize > Remaining(s)) return nullptr;
    for (std::int32_t i = 0; i < crossRefs; ++i) {
        TCrossRef r;
        r.ref = ReadWord(s);
        r.paragraph = ReadWord(s);
        r.offset = ReadWord(s);
        r.length = ReadWord(s);
        // The paragraph number is tested first because it indexes lengths. One reference that is
        // empty or runs past its paragraph makes the whole topic count as damaged.
        const bool fits = r.paragraph < paragraphs && r.length > 0 &&
                          r.offset + r.length <= lengths[static_cast<std::size_t>(r.paragraph)];
        if (s.status != stOk || !fits) return nullptr;
        topic->AddCrossRef(r);
    }
    return topic;
}

// Never returns nullptr: an unknown context, a stream already in error and a damaged topic all
// give the no-help text.
std::unique_ptr<THelpTopic> THelpFile::GetTopic(int context) {
    const auto entry = index_.find(context);
    if (entry == index_.end() || stream_->status != stOk) return NoHelpTopic();
    auto topic = ReadTopic(entry->second);
    if (topic) return topic;
    // A damaged topic spoils only itself.
    stream_->Reset();
    return NoHelpTopic();
}

// ---- The compiler ----

namespace {

// A reference can name a topic further down the source, so its target is looked up after the last
// line; sourceLine is for the message if that fails.
struct PendingRef {
    std::string target;
    int sourceLine;
    TCrossRef crossRef;  // ref still unknown
};

// One text that can answer to several contexts. The references wait in refs rather than in the
// topic until their numbers are known.
struct SourceTopic {
    std::vector<int> contexts;
    THelpTopic topic;
    std::vector<PendingRef> refs;
};

// A source line turned into CP852 with its cross-references taken out.
struct TextLine {
    std::string text;
    std::vector<PendingRef> refs;
};

// A letter or underscore first, then letters, digits and underscores. The casts matter: the
// character tests are undefined for negative values.
bool IsIdentifier(std::string_view name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Works through the source once, line by line, and goes on after an error so that one run reports
// as many as it can. An object serves for one Run, as its fields are not reset.
class Compiler {
public:
    explicit Compiler(std::string_view fileName) : fileName_(fileName) {}
    HelpCompilation Run(std::string_view source);

private:
    void Fail(int line, std::string_view message);
    void Directive(std::string_view line);
    void StartTopic(std::string_view names);
    void Text(std::string_view line);
    std::optional<TextLine> Convert(std::string_view line);
    void FlushParagraph();
    void EndTopic();
    void ResolveRefs(HelpCompilation& result);

    std::string fileName_;
    int line_ = 0;
    std::vector<std::string> errors_;
    std::vector<SourceTopic> topics_;
    // The transparent comparison lets a string_view be looked up without making a string.
    std::map<std::string, int, std::less<>> contextOfName_;
    // Where each context was given, for the message about a duplicate.
    std::map<int, int> lineOfContext_;
    // The number for the next name that has none of its own.
    int nextContext_ = 0;
    // While true, topics_.back() is the topic being filled.
    bool inTopic_ = false;
    std::optional<TextLine> paragraph_;  // the wrapped paragraph being joined
};

// Only records the message, as in "name:12: text"; Run discards the topics if there is one.
void Compiler::Fail(int line, std::string_view message) {
    errors_.push_back(fileName_ + ":" + std::to_string(line) + ": " + std::string(message));
}

HelpCompilation Compiler::Run(std::string_view source) {
    while (!source.empty()) {
        // The last line may lack its newline: find then gives npos, and both limits stop at the
        // end of the source.
        const std::size_t end = std::min(source.find('\n'), source.size());
        std::string_view line = source.substr(0, end);
        source.remove_prefix(std::min(end + 1, source.size()));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++line_;
        if (!line.empty() && line.front() == '.')
            Directive(line);
        else
            Text(line);
    }
    // The last topic has no directive after it to close it.
    EndTopic();
    HelpCompilation result;
    ResolveRefs(result);
    result.errors = std::move(errors_);
    // All or nothing: a single error leaves no topics. This has to follow ResolveRefs, which can
    // add errors.
    if (!result.errors.empty()) result.topics.clear();
    return result;
}

void Compiler::Directive(std::string_view line) {
    // The name ends at a blank: for ".topic Main" nameEnd is 6 and the name "topic". Its case does
    // not matter.
    const std::size_t nameEnd = std::min(line.find(' '), line.size());
    std::string name(line.substr(1, nameEnd - 1));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    if (name != "topic") {
        Fail(line_, "unknown directive ." + std::string(line.substr(1, nameEnd - 1)));
        return;
    }
    // Closing comes first, because the paragraph still being joined belongs to the topic that is
    // last in topics_ now.
    EndTopic();
    StartTopic(line.substr(nameEnd));
}

// Starting from 0, "A, B=10, C" gives A context 0, B 10 and C 11, all for the same text.
void Compiler::StartTopic(std::string_view names) {
    SourceTopic topic;
    // Runs at least once, so a directive without names is reported too.
    while (true) {
        const std::size_t comma = std::min(names.find(','), names.size());
        const std::string_view entry = Trim(names.substr(0, comma));
        const std::size_t equals = entry.find('=');
        const std::string_view name = Trim(entry.substr(0, equals));
        if (!IsIdentifier(name)) {
            Fail(line_, name.empty() ? "topic without a name" : "bad topic name " + std::string(name));
        } else {
            int context = nextContext_;
            if (equals != std::string_view::npos) {
                const std::string_view number = Trim(entry.substr(equals + 1));
                // The whole text must be a number: "12x" fails because end stops before the x, and
                // a number too large for an int comes back as an error.
                const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), context);
                if (error != std::errc{} || end != number.data() + number.size() || context < 0 ||
                    context > std::numeric_limits<std::uint16_t>::max()) {
                    Fail(line_, "bad context number " + std::string(number));
                    // Marks the entry as unusable, so it takes no context and nextContext_ stays
                    // as it was.
                    context = -1;
                }
            }
            if (context >= 0) {
                nextContext_ = context + 1;
                if (contextOfName_.contains(name))
                    Fail(line_, "duplicate topic name " + std::string(name));
                else if (const auto earlier = lineOfContext_.find(context); earlier != lineOfContext_.end())
                    Fail(line_, "duplicate context " + std::to_string(context) + " (line " +
                                    std::to_string(earlier->second) + ")");
                else {
                    contextOfName_.emplace(std::string(name), context);
                    lineOfContext_.emplace(context, line_);
                    topic.contexts.push_back(context);
                }
            }
        }
        if (comma >= names.size()) break;
        names.remove_prefix(comma + 1);
    }
    // Added even when all its names were bad, so that the text below has a place to go and its own
    // errors are found.
    topics_.push_back(std::move(topic));
    inTopic_ = true;
}

// Handles {text} and {text:target}. "see {disk menu:DiskMenu}." gives the text "see disk menu."
// and a reference at offset 4 of length 9 to DiskMenu. The first error in a line drops the line.
std::optional<TextLine> Compiler::Convert(std::string_view line) {
    TextLine out;
    constexpr std::size_t noRef = std::string::npos;
    std::size_t refStart = noRef;  // in out.text
    std::string target;
    bool inTarget = false;
    std::size_t pos = 0;
    while (pos < line.size()) {
        // Moves pos past the character, which is what ends the loop.
        const char32_t c = platform::DecodeUtf8(line, pos);
        if (c == '{') {
            if (refStart != noRef) {
                Fail(line_, "'{' inside a cross-reference");
                return std::nullopt;
            }
            refStart = out.text.size();
            target.clear();
            inTarget = false;
        } else if (c == '}') {
            if (refStart == noRef) {
                Fail(line_, "'}' without '{'");
                return std::nullopt;
            }
            const int offset = static_cast<int>(refStart);
            const int length = static_cast<int>(out.text.size() - refStart);
            if (length == 0) {
                Fail(line_, "empty cross-reference");
                return std::nullopt;
            }
            // Without a colon the shown text is itself the target. Trimming affects the target
            // alone; blanks within the braces stay in the text.
            if (!inTarget) target = out.text.substr(refStart);
            out.refs.push_back({std::string(Trim(target)), line_, {0, 0, offset, length}});
            refStart = noRef;
            inTarget = false;
        } else if (c == ':' && refStart != noRef && !inTarget) {
            // The first colon inside the braces splits them; a later one goes into the target, and
            // one outside braces is plain text.
            inTarget = true;
        } else if (const auto byte = platform::UnicodeToCp852(c); !byte || c == 0xFFFD || (c < 0x20)) {
            // Control characters come here as well, so a tab inside a line is an error; Text
            // strips those at its end.
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            Fail(line_, c == 0xFFFD ? std::string("invalid UTF-8")
                                    : "character " + std::string(code) + " is not in code page 852");
            return std::nullopt;
        } else if (inTarget) {
            target.push_back(static_cast<char>(*byte));
        } else {
            out.text.push_back(static_cast<char>(*byte));
        }
    }
    // A reference must close on the source line where it opens, even inside a paragraph that is
    // joined from several.
    if (refStart != noRef) {
        Fail(line_, "unclosed brace");
        return std::nullopt;
    }
    return out;
}

void Compiler::Text(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (!inTopic_) {
        if (!line.empty()) Fail(line_, "text before the first .topic");
        return;
    }
    auto converted = Convert(line);
    if (!converted) return;
    SourceTopic& topic = topics_.back();
    // An empty line or one that starts with a blank stands as its own unwrapped paragraph; other
    // lines are joined until such a line or a directive comes.
    const bool kept = line.empty() || line.front() == ' ';
    if (kept) {
        // Must precede the index below: the joined text comes earlier in the topic and takes a
        // number of its own.
        FlushParagraph();
        // Empty lines before the first text carry nothing.
        if (line.empty() && topic.topic.Paragraphs().empty()) return;
        const int index = static_cast<int>(topic.topic.Paragraphs().size());
        for (auto& r : converted->refs) {
            r.crossRef.paragraph = index;
            topic.refs.push_back(std::move(r));
        }
        topic.topic.AddParagraph(std::move(converted->text), false);
        return;
    }
    if (!paragraph_) {
        paragraph_ = std::move(converted);
        return;
    }
    // Measured before the text grows, with 1 for the joining blank. After 20 bytes, a reference at
    // offset 4 of the new line moves to 25.
    const int shift = static_cast<int>(paragraph_->text.size()) + 1;
    paragraph_->text += ' ';
    paragraph_->text += converted->text;
    for (auto& r : converted->refs) {
        r.crossRef.offset += shift;
        paragraph_->refs.push_back(std::move(r));
    }
}

void Compiler::FlushParagraph() {
    if (!paragraph_) return;
    SourceTopic& topic = topics_.back();
    // The number that AddParagraph is about to give this text, so it is taken before the call.
    const int index = static_cast<int>(topic.topic.Paragraphs().size());
    if (paragraph_->text.size() > std::numeric_limits<std::uint16_t>::max())
        Fail(line_, "paragraph longer than 65535 bytes");
    for (auto& r : paragraph_->refs) {
        r.crossRef.paragraph = index;
        topic.refs.push_back(std::move(r));
    }
    topic.topic.AddParagraph(std::move(paragraph_->text), true);
    paragraph_.reset();
}

// Does nothing when no topic is open, as at the first directive.
void Compiler::EndTopic() {
    if (!inTopic_) return;
    FlushParagraph();
    // Trailing empty lines: rebuild without them (paragraphs only grow).
    SourceTopic& topic = topics_.back();
    // A copy, because THelpTopic offers no way to take a paragraph out.
    auto paragraphs = topic.topic.Paragraphs();
    while (!paragraphs.empty() && paragraphs.back().text.empty() && !paragraphs.back().wrap)
        paragraphs.pop_back();
    if (paragraphs.size() != topic.topic.Paragraphs().size()) {
        // The new topic has paragraphs only. No reference is lost, since they are still in
        // topic.refs, and their paragraph numbers hold because just empty paragraphs at the end
        // went.
        THelpTopic trimmed;
        for (auto& p : paragraphs) trimmed.AddParagraph(std::move(p.text), p.wrap);
        topic.topic = std::move(trimmed);
    }
    if (topic.topic.Paragraphs().size() > std::numeric_limits<std::uint16_t>::max())
        Fail(line_, "topic with more than 65535 paragraphs");
    inTopic_ = false;
}

// Runs after all names are known, which is what lets topics refer forward and to each other.
void Compiler::ResolveRefs(HelpCompilation& result) {
    for (SourceTopic& topic : topics_) {
        for (PendingRef& pending : topic.refs) {
            const auto context = contextOfName_.find(pending.target);
            if (context == contextOfName_.end()) {
                Fail(pending.sourceLine, "reference to a missing topic " + pending.target);
                continue;
            }
            pending.crossRef.ref = context->second;
            topic.topic.AddCrossRef(pending.crossRef);
        }
        // Each context gets its own copy of the topic, so a text with two names is written to the
        // file twice.
        for (int context : topic.contexts) result.topics.emplace(context, topic.topic);
    }
}

}  // namespace

// The file name serves for the messages alone. Each call has a new Compiler, so context numbers
// start from 0 again.
HelpCompilation CompileHelpSource(std::string_view utf8Source, std::string_view fileName) {
    return Compiler(fileName).Run(utf8Source);
}

}  // namespace textui
