/*
 * Compiles a help source text into topics and writes topics out as a binary help file. Run reads
 * the source line by line: a line starting with a dot is a directive that can open a topic, others
 * are converted to code page 852 and gathered into paragraphs. References are kept by target name
 * until the whole source has been read, so a topic may refer to a later one. Errors are collected
 * rather than ending the run, and a single one leaves no topics in the result. WriteHelpFile is
 * separate and takes finished topics.
 */
#include "helpc/helpcompiler.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>

#include "platform/cp852.h"

namespace helpc {

using textui::TCrossRef;
using textui::THelpTopic;
using textui::TStream;
namespace helpfile = textui::helpfile;

// ---- Writing the file

namespace {

// Low byte first. Bits beyond the low 16 are dropped, which is why FlushParagraph and EndTopic
// check their sizes against 65535.
void PutWord(std::string& out, std::size_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Low word first, so 0x12345678 is written as 78 56 34 12.
void PutLong(std::string& out, std::size_t value) {
    PutWord(out, value & 0xFFFF);
    PutWord(out, (value >> 16) & 0xFFFF);
}

// Each list is preceded by its count and each text by its length, so a reader can step through
// without end marks.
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

}  // namespace

// Index and body grow side by side because an index entry needs its topic's offset before the body
// is written. Offsets count from the first byte written here, so bodyStart must equal the index's
// final size: headerSize has to cover the magic, version and count, and indexEntrySize the 2 + 4
// bytes of an entry.
void WriteHelpFile(TStream& stream, const std::map<int, THelpTopic>& topics) {
    std::string index(helpfile::magic.begin(), helpfile::magic.end());
    PutWord(index, helpfile::version);
    PutWord(index, topics.size());
    std::string body;
    const std::size_t bodyStart = helpfile::headerSize + helpfile::indexEntrySize * topics.size();
    for (const auto& [context, topic] : topics) {
        PutWord(index, static_cast<std::size_t>(context));
        PutLong(index, bodyStart + body.size());
        body += TopicBytes(topic);
    }
    stream.Write(index.data(), index.size());
    stream.Write(body.data(), body.size());
}

// ---- Compiling the source

namespace {

struct PendingRef {
    std::string target;
    int sourceLine;
    TCrossRef crossRef;  // ref still unknown
};

// One .topic line can give several names, so a topic may have several contexts sharing its text;
// it has none when no name was accepted.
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

// Serves one source: Run consumes the state it builds. While inTopic_ is true, topics_.back() is
// the open topic, and paragraph_ holds wrapped text not yet added to it.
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
    std::map<std::string, int, std::less<>> contextOfName_;
    // Keeps the line that first took a context, for the duplicate message.
    std::map<int, int> lineOfContext_;
    int nextContext_ = 0;
    bool inTopic_ = false;
    std::optional<TextLine> paragraph_;  // the wrapped paragraph being joined
};

void Compiler::Fail(int line, std::string_view message) {
    errors_.push_back(fileName_ + ":" + std::to_string(line) + ": " + std::string(message));
}

HelpCompilation Compiler::Run(std::string_view source) {
    while (!source.empty()) {
        // Without a final newline find gives npos, and the minimum turns that into the rest of the
        // text.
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
    // Must precede ResolveRefs: it flushes the last paragraph, whose references reach the topic
    // only then.
    EndTopic();
    HelpCompilation result;
    ResolveRefs(result);
    // Taken after ResolveRefs, which can still add errors.
    result.errors = std::move(errors_);
    if (!result.errors.empty()) result.topics.clear();
    return result;
}

void Compiler::Directive(std::string_view line) {
    // For ".Topic Intro=5" nameEnd is 6: the name is "topic" once lowered, and " Intro=5" goes to
    // StartTopic.
    const std::size_t nameEnd = std::min(line.find(' '), line.size());
    std::string name(line.substr(1, nameEnd - 1));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    if (name != "topic") {
        Fail(line_, "unknown directive ." + std::string(line.substr(1, nameEnd - 1)));
        return;
    }
    // Closes the topic before, since the paragraph still being joined belongs to topics_.back().
    EndTopic();
    StartTopic(line.substr(nameEnd));
}

// A name without a number takes the one after the last: "A=5, B, C=2" gives 5, 6 and 2, and the
// next topic starts from 3. An empty list or a trailing comma reports a missing name.
void Compiler::StartTopic(std::string_view names) {
    SourceTopic topic;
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
                const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), context);
                // The whole entry must be a number, so 5x fails; the upper limit is what the
                // file's 16-bit field holds.
                if (error != std::errc{} || end != number.data() + number.size() || context < 0 ||
                    context > std::numeric_limits<std::uint16_t>::max()) {
                    Fail(line_, "bad context number " + std::string(number));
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
    // Added even when no name was accepted, so the lines that follow still have a topic to go to.
    topics_.push_back(std::move(topic));
    inTopic_ = true;
}

// "{see Files:files}" yields the text "see Files" and a reference to "files" at offset 0, length
// 9; with no colon the shown text is also the target. Offsets are in CP852 bytes, and paragraph
// and ref stay 0 for later steps to fill. Any error drops the line.
std::optional<TextLine> Compiler::Convert(std::string_view line) {
    TextLine out;
    constexpr std::size_t noRef = std::string::npos;
    std::size_t refStart = noRef;  // in out.text
    std::string target;
    bool inTarget = false;
    std::size_t pos = 0;
    while (pos < line.size()) {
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
            if (!inTarget) target = out.text.substr(refStart);
            out.refs.push_back({std::string(Trim(target)), line_, {0, 0, offset, length}});
            refStart = noRef;
            inTarget = false;
        } else if (c == ':' && refStart != noRef && !inTarget) {
            // Only the first colon inside braces splits; a second becomes part of the target, and
            // one outside is plain text.
            inTarget = true;
        } else if (const auto byte = platform::UnicodeToCp852(c); !byte || c == 0xFFFD || (c < 0x20)) {
            char code[16];
            // Control characters land here too, so a tab within a line is an error.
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
    // The error is recorded already; skipping the line lets later ones be checked.
    if (!converted) return;
    SourceTopic& topic = topics_.back();
    // An empty line or one with a leading space stands as its own unwrapped paragraph and ends the
    // one being joined.
    const bool kept = line.empty() || line.front() == ' ';
    if (kept) {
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
    // Plus 1 for the joining space: after "Press F1" (8 bytes) a reference at offset 4 moves to
    // 13.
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
    // The count before adding is the index the new paragraph gets.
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

void Compiler::EndTopic() {
    // Also covers a source with no topic, where topics_.back() would be undefined.
    if (!inTopic_) return;
    FlushParagraph();
    // Trailing empty lines: rebuild without them (paragraphs only grow).
    SourceTopic& topic = topics_.back();
    auto paragraphs = topic.topic.Paragraphs();
    while (!paragraphs.empty() && paragraphs.back().text.empty() && !paragraphs.back().wrap)
        paragraphs.pop_back();
    if (paragraphs.size() != topic.topic.Paragraphs().size()) {
        // Replacing the topic loses no references: they wait in topic.refs until ResolveRefs.
        THelpTopic trimmed;
        for (auto& p : paragraphs) trimmed.AddParagraph(std::move(p.text), p.wrap);
        topic.topic = std::move(trimmed);
    }
    if (topic.topic.Paragraphs().size() > std::numeric_limits<std::uint16_t>::max())
        Fail(line_, "topic with more than 65535 paragraphs");
    inTopic_ = false;
}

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
        // Each context gets its own copy; StartTopic let no context in twice, so emplace does not
        // meet an existing key.
        for (int context : topic.contexts) result.topics.emplace(context, topic.topic);
    }
}

}  // namespace

HelpCompilation CompileHelpSource(std::string_view utf8Source, std::string_view fileName) {
    return Compiler(fileName).Run(utf8Source);
}

}  // namespace helpc
