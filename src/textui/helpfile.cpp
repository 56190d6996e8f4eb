/*
 * Lays help topics out into lines and reads them from an indexed binary file. THelpFile's
 * constructor loads just the index; GetTopic then looks a context up and has ReadTopic decode that
 * one topic into a THelpTopic. GetLine, MaxLineLength and GetCrossRef work on the layout the last
 * SetWidth made, so SetWidth must come after the text is added and before they are used. Counts
 * and lengths from the file are compared with the bytes left before memory is sized by them.
 */
#include "textui/helpfile.h"

#include <algorithm>
#include <array>

namespace textui {

// ---- Topics ----

void THelpTopic::AddParagraph(std::string text, bool wrap) {
    paragraphs_.push_back({std::move(text), wrap});
    // Zero means not laid out, since SetWidth stores at least 1; lines_ keeps the earlier layout
    // until SetWidth runs again.
    width_ = 0;
}

void THelpTopic::AddCrossRef(const TCrossRef& crossRef) { crossRefs_.push_back(crossRef); }

// Both bounds are strict on purpose: a reference at offset 10 with length 5 gives true for 11 to
// 14, but a break at 10 comes before its first byte and does not split it.
bool THelpTopic::InsideCrossRef(int paragraph, int offset) const {
    return std::any_of(crossRefs_.begin(), crossRefs_.end(), [&](const TCrossRef& r) {
        return r.paragraph == paragraph && offset > r.offset && offset < r.offset + r.length;
    });
}

// Greedy wrapping. With width 10, "hello world foo" (15 bytes) breaks at the blank at 5, giving
// line {0, 5}; the 9 bytes left from 6 fit and become line {6, 9}.
void THelpTopic::WrapParagraph(int index) {
    const std::string& text = paragraphs_[static_cast<std::size_t>(index)].text;
    const int end = static_cast<int>(text.size());
    auto isBlank = [&](int i) { return text[static_cast<std::size_t>(i)] == ' '; };
    int start = 0;
    while (end - start > width_) {
        // The last blank that lets the line fit, preferably one outside a cross-reference.
        int breakAt = -1;
        // The search starts one past the last column, because a blank there still leaves a line of
        // exactly width_ bytes; the loop condition keeps that index below end.
        for (int pass = 0; pass < 2 && breakAt < 0; ++pass)
            for (int i = start + width_; i > start; --i)
                if (isBlank(i) && (pass == 1 || !InsideCrossRef(index, i))) {
                    breakAt = i;
                    break;
                }
        // A word longer than the line is cut at the width. As width_ is at least 1, start moves on
        // and the loop ends.
        if (breakAt < 0) {
            lines_.push_back({index, start, width_});
            start += width_;
            continue;
        }
        lines_.push_back({index, start, breakAt - start});
        // Blanks at a break belong to no line, so a line may start well past the end of the one
        // before it; GetCrossRef has to allow for that gap.
        start = breakAt;
        while (start < end && isBlank(start)) ++start;
    }
    // Blanks at the very end add no empty last line, yet an empty paragraph still gets one line,
    // so it shows as a blank row.
    if (start < end || lines_.empty() || lines_.back().paragraph != index)
        lines_.push_back({index, start, end - start});
}

void THelpTopic::SetWidth(int width) {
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

// The view points into the paragraph's own string, so it must not be kept past a later
// AddParagraph or the topic's end. A line outside the layout gives an empty view.
std::string_view THelpTopic::GetLine(int line) const {
    if (line < 0 || line >= NumLines()) return {};
    const Line& l = lines_[static_cast<std::size_t>(line)];
    return std::string_view(paragraphs_[static_cast<std::size_t>(l.paragraph)].text)
        .substr(static_cast<std::size_t>(l.start), static_cast<std::size_t>(l.length));
}

int THelpTopic::MaxLineLength() const {
    int longest = 0;
    for (const Line& l : lines_) longest = std::max(longest, l.length);
    return longest;
}

// An index out of range throws from at(). Before any layout the location is {0, 0} and the length
// 0, though ref is already set.
void THelpTopic::GetCrossRef(int i, TPoint& location, int& length, int& ref) const {
    const TCrossRef& crossRef = crossRefs_.at(static_cast<std::size_t>(i));
    ref = crossRef.ref;
    location = {0, 0};
    length = 0;
    // The last line of the paragraph that starts at or before the reference.
    int found = -1;
    for (int l = 0; l < NumLines(); ++l) {
        const Line& line = lines_[static_cast<std::size_t>(l)];
        if (line.paragraph == crossRef.paragraph && line.start <= crossRef.offset) found = l;
    }
    if (found < 0) return;
    const Line& line = lines_[static_cast<std::size_t>(found)];
    int column = crossRef.offset - line.start;
    int shown = crossRef.length;
    // With "hello world" at width 5 the lines are {0, 5} and {6, 5}. A reference at offset 5 of
    // length 6 has column 5 on the first line, so it moves to column 0 of the second, one byte
    // shorter: 5.
    if (column >= line.length && found + 1 < NumLines() &&
        lines_[static_cast<std::size_t>(found) + 1].paragraph == crossRef.paragraph) {
        // It starts in the blanks of a break: it shows at the start of the next line.
        const Line& next = lines_[static_cast<std::size_t>(found) + 1];
        shown -= next.start - crossRef.offset;
        column = 0;
        ++found;
        location = {column, found};
        length = std::clamp(shown, 0, next.length);
        return;
    }
    location = {column, found};
    // The inner max keeps the upper bound from going below 0, which std::clamp does not allow;
    // column can pass the line's end in trailing blanks.
    length = std::clamp(shown, 0, std::max(line.length - column, 0));
}

// ---- The file ----
//
// Little-endian: after the header and index (helpfile.h), a topic is u16 paragraph count,
// per paragraph u8 flags (1 = wrapped), u16 length and the bytes, then u16 cross-reference
// count and per reference u16 ref, paragraph, offset and length (docs/helpfile.md).

namespace {

using namespace helpfile;

// One flags byte and a two-byte length, with empty text.
constexpr std::int32_t smallestParagraph = 3;
constexpr std::int32_t crossRefSize = 8;

// Built from single bytes, so the value does not depend on the host's byte order.
std::uint16_t ReadWord(TStream& s) {
    unsigned char b[2];
    s.Read(b, 2);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint32_t ReadLong(TStream& s) {
    unsigned char b[4];
    s.Read(b, 4);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// Bytes left after the stream's position: what any count read there must fit in.
std::int32_t Remaining(TStream& s) {
    const std::int32_t size = s.GetSize();
    const std::int32_t position = s.GetPos();
    return size < 0 || position < 0 ? 0 : size - position;
}

std::unique_ptr<THelpTopic> NoHelpTopic() {
    auto topic = std::make_unique<THelpTopic>();
    topic->AddParagraph(std::string(noHelpText), true);
    return topic;
}

}  // namespace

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
    // Three topics give 8 + 3 * 6 = 26, the first offset at which a topic may start.
    const std::int32_t indexEnd = headerSize + count * indexEntrySize;
    if (indexEnd > size) {
        s.Error(stReadError, 0);
        return;
    }
    // Filled aside and moved into index_ only after the reads succeeded, so a failed read leaves
    // no half index behind.
    std::map<int, std::int32_t> index;
    for (std::int32_t i = 0; i < count; ++i) {
        const int context = ReadWord(s);
        const std::uint32_t offset = ReadLong(s);
        // Offsets into the header, the index or past the end are dropped, and their contexts then
        // count as missing. For a context listed twice, emplace keeps the first usable entry.
        if (offset >= static_cast<std::uint32_t>(indexEnd) && offset < static_cast<std::uint32_t>(size))
            index.emplace(context, static_cast<std::int32_t>(offset));
    }
    if (s.status == stOk) index_ = std::move(index);
}

std::vector<int> THelpFile::Contexts() const {
    std::vector<int> contexts;
    for (const auto& entry : index_) contexts.push_back(entry.first);
    return contexts;
}

// Gives null as soon as a read fails or a count, length or reference does not fit; the caller
// deals with the stream's state.
std::unique_ptr<THelpTopic> THelpFile::ReadTopic(std::int32_t offset) {
    TStream& s = *stream_;
    s.Seek(offset);
    const std::int32_t paragraphs = ReadWord(s);
    if (s.status != stOk || paragraphs * smallestParagraph > Remaining(s)) return nullptr;
    auto topic = std::make_unique<THelpTopic>();
    std::vector<int> lengths;
    for (std::int32_t p = 0; p < paragraphs; ++p) {
        char flags = 0;
        s.Read(&flags, 1);
        const std::int32_t length = ReadWord(s);
        if (s.status != stOk || length > Remaining(s)) return nullptr;
        std::string text(static_cast<std::size_t>(length), '\0');
        s.Read(text.data(), text.size());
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
        // The paragraph number is tested first, so lengths is not indexed out of range. Offset 8
        // with length 4 needs a paragraph of at least 12 bytes.
        const bool fits = r.paragraph < paragraphs && r.length > 0 &&
                          r.offset + r.length <= lengths[static_cast<std::size_t>(r.paragraph)];
        if (s.status != stOk || !fits) return nullptr;
        topic->AddCrossRef(r);
    }
    return topic;
}

// The result is not null. A stream already in error stays so, while a failed ReadTopic ends in a
// Reset.
std::unique_ptr<THelpTopic> THelpFile::GetTopic(int context) {
    const auto entry = index_.find(context);
    if (entry == index_.end() || stream_->status != stOk) return NoHelpTopic();
    auto topic = ReadTopic(entry->second);
    if (topic) return topic;
    // A damaged topic spoils only itself.
    stream_->Reset();
    return NoHelpTopic();
}

}  // namespace textui
