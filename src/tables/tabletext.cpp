/*
 * Turns the bytes of a table file into editable text and back. Dumping cuts each record into
 * fields by the kind's layout and writes one cell per field; what a cell cannot show follows on a
 * '~' line as NAME=HEX. Loading passes the lines in order to a Loader, which wants the kind line,
 * the column names, then rows with their '~' lines. Both directions share CanonicalField, which
 * gives the bytes a cell loads to: dumping uses it to see when hidden bytes are needed, loading to
 * check that they still match. UTF-8 exists only at the two ends; in between, text is code page
 * 852.
 */
#include "tables/tabletext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/cp852.h"
#include "platform/numbers.h"
#include "tables/real6.h"
#include "tables/rowrecord.h"

namespace tables {

namespace {

constexpr std::string_view kKindWord = "dronvik";
constexpr char kHiddenMark = '~';
constexpr char kRemarkMark = ';';
constexpr std::string_view kCellSeparator = " | ";
constexpr std::string_view kBlanks = " \t";

using Bytes = std::vector<std::uint8_t>;

// The result is a view into the argument, so it lives no longer than the text it was cut from.
std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because this form of std::equal takes no end for b and would
    // read past a shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return detail::UpperCase(x) == detail::UpperCase(y);
           });
}

// The pointers lead into the static layout of the kind, so they stay valid for good and can be
// compared to tell fields apart.
std::vector<const TemplateItem*> FieldsOf(TableKind kind) {
    std::vector<const TemplateItem*> fields;
    for (const TemplateItem& item : LayoutOf(kind).Items)
        if (item.IsField()) fields.push_back(&item);
    return fields;
}

// --- Hex ---------------------------------------------------------------------------

std::string Hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t byte : bytes) {
        // The high half comes first: 26 gives '1' from 26 >> 4 and 'A' from 26 & 15.
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char upper = detail::UpperCase(c);
    if (upper >= 'A' && upper <= 'F') return upper - 'A' + 10;
    return -1;
}

// Text of odd length or with a character that is no hex digit gives nothing. Empty text gives an
// empty list, not a failure, so callers that need bytes check the size themselves.
std::optional<Bytes> ParseHex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    Bytes bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

// --- Field values as cells ---------------------------------------------------------

bool IsControl(std::uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

// Backslash escapes keep the separator, quotes and control bytes out of the line; quotes
// keep blanks at either end, which trimming would lose.
std::string EscapeText(std::string_view text) {
    std::string cell;
    for (char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (c == '\\' || c == '|' || c == '"') {
            cell += '\\';
            cell += c;
        } else if (IsControl(byte)) {
            // A control byte becomes a backslash, an x and exactly two digits, so 0x1A is written
            // \x1A. UnescapeCell relies on that fixed length.
            cell += "\\x" + Hex(std::span(&byte, 1));
        } else {
            cell += c;
        }
    }
    // Only spaces need the test here: a tab is a control byte and has already become \x09.
    const bool blankAtEnd = !text.empty() && (text.front() == ' ' || text.back() == ' ');
    return blankAtEnd ? '"' + cell + '"' : cell;
}

std::string NumberText(const Real6& real, const TemplateItem& field) {
    const double value = Real6ToDouble(real);
    // With one decimal, 2.5 prints as "2.5" and reads back to the same Real6. 2.25 is rounded to
    // one decimal, reads back as another number and so falls through to the exact text.
    std::string text = FormatFixed(value, 0, field.Decimals);
    if (NearestReal6(text) == real) return text;
    // Not a value the field's own decimals can give back: the shortest exact one.
    return platform::ShortestFixed(value);
}

// The span must hold at least as many bytes as a Real6; nothing here checks it.
Real6 RealAt(std::span<const std::uint8_t> fieldBytes) {
    Real6 real;
    std::copy_n(fieldBytes.begin(), real.bytes.size(), real.bytes.begin());
    return real;
}

// The bytes a cell loads to: characters after the text are zero (as in a field never
// typed into), a number is its nearest Real6.
Bytes CanonicalField(std::span<const std::uint8_t> fieldBytes, const TemplateItem& field) {
    Bytes bytes(field.DataSize, 0);
    if (field.IsNumeric()) {
        // The trip through double gives each value one fixed set of bytes. A field that holds the
        // same value in other bytes then differs from its canonical form, and DumpTable writes it
        // as hidden bytes.
        const Real6 real = DoubleToReal6(Real6ToDouble(RealAt(fieldBytes)));
        std::copy(real.bytes.begin(), real.bytes.end(), bytes.begin());
    } else {
        // The first byte of a text field is its length. It is cut to the room in the field, so a
        // damaged length cannot lead past the end: in a three-byte field, 05 41 42 becomes 02 41
        // 42, and 01 41 42 becomes 01 41 00.
        const std::size_t length = std::min<std::size_t>(fieldBytes[0], field.DataSize - 1u);
        bytes[0] = static_cast<std::uint8_t>(length);
        std::copy_n(fieldBytes.begin() + 1, length, bytes.begin() + 1);
    }
    return bytes;
}

std::string CellText(std::span<const std::uint8_t> fieldBytes, const TemplateItem& field) {
    if (field.IsNumeric()) {
        const Real6 real = RealAt(fieldBytes);
        // Zero is shown as an empty cell, and LoadCell turns an empty cell back into zero.
        return Real6ToDouble(real) == 0 ? std::string() : NumberText(real, field);
    }
    const std::size_t length = std::min<std::size_t>(fieldBytes[0], field.DataSize - 1u);
    return EscapeText({reinterpret_cast<const char*>(fieldBytes.data() + 1), length});
}

// --- Lines -------------------------------------------------------------------------

struct Column {
    // Names are code page 852 with one byte a character, so their size is also their width on
    // screen.
    const TemplateItem* field;
    std::string name;
    std::size_t width;
};

std::vector<Column> ColumnsOf(TableKind kind) {
    std::vector<Column> columns;
    for (const TemplateItem* field : FieldsOf(kind)) {
        std::string name = ColumnName(kind, *field);
        const std::size_t width = std::max<std::size_t>(name.size(), field->Width());
        columns.push_back({field, std::move(name), width});
    }
    return columns;
}

// Both vectors must have the same length and order. Numbers are set to the right and text to the
// left; a cell wider than its column, such as one with escapes, is written whole and pushes the
// rest of the line along.
std::string JoinCells(const std::vector<Column>& columns, const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) line += kCellSeparator;
        // The sizes are unsigned, so the comparison must come before the subtraction: a cell
        // longer than its column would otherwise ask for a huge pad.
        const std::size_t pad = columns[i].width > cells[i].size() ? columns[i].width - cells[i].size() : 0;
        if (columns[i].field->IsNumeric()) line += std::string(pad, ' ') + cells[i];
        else line += cells[i] + std::string(pad, ' ');
    }
    // Only padding is lost here, since a text cell that ends in a space is quoted. For a line of
    // nothing but spaces the search gives npos, and npos + 1 is 0, which erases it all.
    line.erase(line.find_last_not_of(' ') + 1);
    return line + '\n';
}

// Splits at every '|' that is neither escaped nor quoted; nothing when a quote is left open.
std::optional<std::vector<std::string_view>> SplitCells(std::string_view line) {
    // The cells are views into the line, still with their blanks and escapes. There is one cell
    // more than there are separators, so an empty line gives one empty cell.
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // The character after a backslash is stepped over, so \| does not split and \" does not
        // open a quote. A backslash at the very end just ends the loop; UnescapeCell refuses it
        // later.
        if (line[i] == '\\') ++i;
        else if (line[i] == '"') quoted = !quoted;
        else if (line[i] == '|' && !quoted) {
            cells.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    if (quoted) return std::nullopt;
    cells.push_back(line.substr(start));
    return cells;
}

// --- Loading -----------------------------------------------------------------------

struct Failure {
    // Loading steps give this back instead of a LoadError because they don't know the line number;
    // LoadTable adds it.
    std::string message;
    int line = 0;  // when not the line being read
};

std::variant<std::string, Failure> ToCp852(std::string_view utf8) {
    std::string text;
    for (std::size_t pos = 0; pos < utf8.size();) {
        // DecodeUtf8 moves pos past the character it reads, which is what carries the loop
        // forward.
        const auto byte = platform::UnicodeToCp852(platform::DecodeUtf8(utf8, pos));
        if (!byte) return Failure{"a character that is not UTF-8 or not in code page 852"};
        text += static_cast<char>(*byte);
    }
    return text;
}

std::variant<std::string, Failure> UnescapeCell(std::string_view cell) {
    // Trimming comes before unescaping, so blanks that belong to the text survive only inside
    // quotes or as \x20.
    cell = Trim(cell);
    const bool quoted = !cell.empty() && cell.front() == '"';
    if (quoted) {
        // The size test catches a cell that is a single quote, which is both its own front and
        // back.
        if (cell.size() < 2 || cell.back() != '"') return Failure{"a quote that is not closed"};
        cell = cell.substr(1, cell.size() - 2);
    }
    std::string text;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] == '"') return Failure{"a quote inside a cell: write it as \\\""};
        if (cell[i] != '\\') {
            text += cell[i];
            continue;
        }
        if (i + 1 >= cell.size()) return Failure{"a backslash at the end of a cell"};
        // After an x the next two characters must be hex digits. At the end of the cell substr
        // gives fewer: one digit fails in ParseHex, none gives an empty list, and the size test
        // refuses that.
        const char escaped = cell[++i];
        if (escaped == '\\' || escaped == '|' || escaped == '"') {
            text += escaped;
        } else if (const auto byte = escaped == 'x' ? ParseHex(cell.substr(i + 1, 2)) : std::nullopt;
                   byte && byte->size() == 1) {
            text += static_cast<char>(byte->front());
            i += 2;
        } else {
            return Failure{"an unknown escape \\" + std::string(1, escaped)};
        }
    }
    return text;
}

// A numeric cell that does not fit its field, refused unless the row's hidden bytes give
// that field.
struct PendingMisfit {
    // Points into the kind's layout, the same item the Loader's column points to, so TakeEntry can
    // match by address.
    const TemplateItem* field;
    std::string message;
};

std::optional<Failure> LoadCell(std::string_view cell, const Column& column, std::span<std::uint8_t> row,
                                std::vector<PendingMisfit>& misfits) {
    // The value is stored in the row even when it does not fit. Such a number is only noted in
    // misfits, because the hidden bytes that may justify it stand on a later line; a cell that is
    // no number, or text that is too long, is refused at once.
    auto text = UnescapeCell(cell);
    if (auto* failure = std::get_if<Failure>(&text)) return Failure{column.name + ": " + failure->message};
    const std::string& value = std::get<std::string>(text);
    const TemplateItem& field = *column.field;
    if (field.IsNumeric()) {
        const auto number = value.empty() ? std::optional<Real6>(Real6{}) : NearestReal6(value);
        if (!number) return Failure{column.name + ": not a number: " + value};
        std::copy(number->bytes.begin(), number->bytes.end(), row.begin() + field.DataOffset);
        if (std::string misfit = NumberMisfit(value, field); !misfit.empty())
            misfits.push_back({&field, column.name + ": " + value + ' ' + misfit});
    } else {
        // The limit is counted after unescaping, so \x1A takes one character of the field, not
        // four.
        if (value.size() > field.EditCount)
            return Failure{column.name + ": longer than " + std::to_string(field.EditCount) + " characters"};
        SetFieldText(row, field, value);
    }
    return std::nullopt;
}

class Loader {
public:
    std::optional<Failure> Take(std::string_view line, int lineNumber) {
        // What is already known decides how a line is read: without a kind it must be the kind
        // line, without captions the column names. Only then do '~' lines and rows count. The line
        // must not be empty, as its first character is looked at.
        if (kind_ == tkNone) return TakeKind(line);
        if (!captionsSeen_) return TakeCaptions(line);
        if (line.front() == kHiddenMark) return TakeHidden(line.substr(1));
        // A new row line ends the wait for the row before it: '~' lines for that row can no longer
        // come.
        if (auto failure = UnresolvedMisfit()) return failure;
        // Set before the row is read, so that a misfit found in it can later be reported on this
        // line rather than where the wait ended.
        misfitLine_ = lineNumber;
        return TakeRow(line);
    }

    // Catches what no further line can report: text that ends too early, and a misfit in the last
    // row.
    std::optional<Failure> Finish() const {
        if (kind_ == tkNone) return Failure{"no kind line: dronvik TABELA, SEMAFOR or MERITVE"};
        if (!captionsSeen_) return Failure{"no line of column names"};
        return UnresolvedMisfit();
    }

    LoadedTable Table() const {
        const TableKindInfo& info = KindInfo(kind_);
        // Without a header entry the file gets the standard header of its kind; DumpTable leaves
        // the entry out in exactly that case.
        LoadedTable table{kind_, header_ ? std::string(header_->begin(), header_->end()) : std::string(info.FileHeader)};
        for (const Bytes& row : rows_) table.bytes.append(row.begin(), row.end());
        if (partial_) table.bytes.append(partial_->begin(), partial_->end());
        return table;
    }

private:
    std::optional<Failure> TakeKind(std::string_view line) {
        const std::size_t blank = line.find_first_of(kBlanks);
        const std::string_view word = line.substr(0, blank);
        // A line of one word has no name after it and counts as tkNone, which the next test
        // refuses.
        const TableKind kind = blank == std::string_view::npos ? tkNone : KindOfFolder(Trim(line.substr(blank)));
        if (!EqualIgnoringCase(word, kKindWord) || kind == tkNone)
            return Failure{"expected the kind line: dronvik TABELA, SEMAFOR or MERITVE"};
        kind_ = kind;
        // Set once and not changed afterwards, so the columns stay in step with the kind for all
        // later lines.
        columns_ = ColumnsOf(kind);
        return std::nullopt;
    }

    std::optional<Failure> TakeCaptions(std::string_view line) {
        const auto cells = SplitCells(line);
        bool same = cells && cells->size() == columns_.size();
        // Cells are matched to fields by position alone, so names must be complete, in order and
        // in the same case. Only the blanks around them are free.
        for (std::size_t i = 0; same && i < cells->size(); ++i) same = Trim((*cells)[i]) == columns_[i].name;
        if (!same) {
            std::string expected;
            for (const Column& column : columns_) expected += (expected.empty() ? "" : " | ") + column.name;
            return Failure{"expected the column names: " + expected};
        }
        captionsSeen_ = true;
        return std::nullopt;
    }

    std::optional<Failure> TakeRow(std::string_view line) {
        const auto cells = SplitCells(line);
        if (!cells) return Failure{"a quote that is not closed"};
        if (cells->size() != columns_.size())
            return Failure{"a row needs " + std::to_string(columns_.size()) + " cells, this one has " +
                           std::to_string(cells->size())};
        // Starts as zeros, so bytes that no cell writes are zero, as CanonicalField expects of
        // unused characters.
        Bytes row(KindInfo(kind_).RecordSize, 0);
        for (std::size_t i = 0; i < cells->size(); ++i)
            if (auto failure = LoadCell((*cells)[i], columns_[i], row, misfits_)) return failure;
        // Table() puts the partial record after all rows, so a row that follows it in the text
        // would change places in the file.
        if (partial_) return Failure{"a row after the partial record"};
        rows_.push_back(std::move(row));
        return std::nullopt;
    }

    std::optional<Failure> TakeHidden(std::string_view entries) {
        for (std::size_t pos = 0;;) {
            pos = entries.find_first_not_of(kBlanks, pos);
            if (pos == std::string_view::npos) return std::nullopt;
            // At the last entry the search finds no blank and gives npos; the smaller value is
            // then the end of the text.
            const std::size_t end = std::min(entries.find_first_of(kBlanks, pos), entries.size());
            if (auto failure = TakeEntry(entries.substr(pos, end - pos))) return failure;
            pos = end;
        }
    }

    std::optional<Failure> TakeEntry(std::string_view entry) {
        const std::size_t equals = entry.find('=');
        const std::string_view name = entry.substr(0, equals);
        // "V1=" gives an empty list rather than a failure here, and is refused below by the size
        // of the field.
        const auto bytes = equals == std::string_view::npos ? std::nullopt : ParseHex(entry.substr(equals + 1));
        if (!bytes) return Failure{"expected NAME=HEX, found " + std::string(entry)};
        const TableKindInfo& info = KindInfo(kind_);
        // The names header and partial are taken before any column is looked up.
        if (name == "header") {
            if (bytes->size() != info.HeaderLength)
                return Failure{"the header has " + std::to_string(info.HeaderLength) + " bytes"};
            header_ = *bytes;
            return std::nullopt;
        }
        if (name == "partial") {
            // A whole record or more would be a row, and an empty one would say nothing.
            if (bytes->empty() || bytes->size() >= info.RecordSize)
                return Failure{"a partial record has 1 to " + std::to_string(info.RecordSize - 1) + " bytes"};
            partial_ = *bytes;
            return std::nullopt;
        }
        const auto column = std::find_if(columns_.begin(), columns_.end(), [&](const Column& c) { return c.name == name; });
        if (column == columns_.end()) return Failure{"no column named " + std::string(name)};
        if (rows_.empty() || partial_) return Failure{"hidden bytes of " + std::string(name) + " but no row above"};
        const TemplateItem& field = *column->field;
        if (bytes->size() != field.DataSize)
            return Failure{column->name + " has " + std::to_string(field.DataSize) + " bytes"};
        // The bytes always go to the last row read, so a '~' line must stand directly below its
        // row, though remarks and further '~' lines may come between.
        const auto target = std::span(rows_.back()).subspan(field.DataOffset, field.DataSize);
        // Hidden bytes may only carry what the cell does not show, so an edited cell
        // cannot be overruled by bytes left over from the dump.
        if (CanonicalField(*bytes, field) != Bytes(target.begin(), target.end()))
            return Failure{column->name + ": the hidden bytes do not match the cell"};
        // A cell "A" in a three-byte field loaded as 01 41 00. Hidden bytes 01 41 42 have that
        // same canonical form, so they are accepted and put the leftover 42 back.
        std::copy(bytes->begin(), bytes->end(), target.begin());
        // The field's own bytes were given, so its number may stand although it does not fit.
        std::erase_if(misfits_, [&](const PendingMisfit& misfit) { return misfit.field == &field; });
        return std::nullopt;
    }

    // The row line above had a number its field cannot hold, and no hidden bytes gave it.
    std::optional<Failure> UnresolvedMisfit() const {
        // Only the first misfit of the row is reported; loading stops there.
        if (misfits_.empty()) return std::nullopt;
        return Failure{misfits_.front().message, misfitLine_};
    }

    // Also tells whether the kind line has been read.
    TableKind kind_ = tkNone;
    std::vector<Column> columns_;
    bool captionsSeen_ = false;
    std::vector<Bytes> rows_;
    // Empty unless a '~' line gave them.
    std::optional<Bytes> header_, partial_;
    std::vector<PendingMisfit> misfits_;  // of the last row line
    int misfitLine_ = 0;
};

}  // namespace

std::string_view KindName(TableKind kind) {
    switch (kind) {
    case tkGeneral: return "TABELA";
    case tkTrafficLight: return "SEMAFOR";
    case tkMeasurement: return "MERITVE";
    default: return {};
    }
}

TableKind KindOfFolder(std::string_view folderName) {
    // Only the three real kinds are tried, so an empty name is not mistaken for the empty name of
    // tkNone.
    for (TableKind kind : {tkGeneral, tkTrafficLight, tkMeasurement})
        if (EqualIgnoringCase(folderName, KindName(kind))) return kind;
    return tkNone;
}

TableKind KindOfHeader(std::span<const std::uint8_t> file) {
    for (TableKind kind : {tkGeneral, tkTrafficLight, tkMeasurement}) {
        const std::string_view header = KindInfo(kind).FileHeader;
        // The length is tested first, so a file shorter than the header is not read past its end.
        if (file.size() >= header.size() && std::memcmp(file.data(), header.data(), header.size()) == 0) return kind;
    }
    return tkNone;
}

// A runner would time a row of an unfit ČAS far beyond anything the field can say.
std::string NumberMisfit(std::string_view number, const TemplateItem& field) {
    const std::size_t point = number.find('.');
    if (point != std::string_view::npos) {
        const std::string_view fraction = number.substr(point + 1);
        // Zeros at the end don't count: "2.50" has one decimal. For "2.00" the search gives npos,
        // and adding 1 makes it 0.
        const std::size_t decimals = fraction.find_last_not_of('0') + 1;
        if (decimals > field.Decimals)
            return "has more decimals than the field's " + std::to_string(field.Decimals);
    }
    // The point takes a place that EditCount does not include. With EditCount 3 and one decimal
    // the width is 4, which leaves two places before the point.
    const int width = field.Decimals > 0 ? field.EditCount + 1 : field.EditCount;
    const int wholePlaces = width - (field.Decimals > 0 ? field.Decimals + 1 : 0);
    const auto value = ParseDecimal(number);
    // Text that is no number gives no misfit; LoadCell has refused it before asking. In a field
    // four wide, 100 formats as "100.0" with five characters and does not fit.
    if (!value || static_cast<int>(FormatFixed(*value, 0, field.Decimals).size()) <= width) return {};
    // The sign takes a place too, so the lower bound has one digit fewer. For the field above the
    // message says -9.9 to 99.9.
    const double step = std::pow(10.0, -field.Decimals);
    return "does not fit the field, which holds " + FormatFixed(-(std::pow(10.0, wholePlaces - 1) - step), 0, field.Decimals) +
           " to " + FormatFixed(std::pow(10.0, wholePlaces) - step, 0, field.Decimals);
}

std::string ColumnName(TableKind kind, const TemplateItem& field) {
    const std::string_view caption = KindInfo(kind).ColumnCaption;
    // substr throws when it starts beyond the end, so a field past the caption gets an empty name.
    if (field.Column >= caption.size()) return {};
    return std::string(Trim(caption.substr(field.Column, field.Width())));
}

std::string DumpTable(std::span<const std::uint8_t> file, TableKind kind) {
    // The kind must be one of the three real ones: the record size is divided by below, and
    // kNoTable has 0.
    const TableKindInfo& info = KindInfo(kind);
    const std::vector<Column> columns = ColumnsOf(kind);
    std::string text = std::string(kKindWord) + ' ' + std::string(KindName(kind)) + '\n';

    std::vector<std::string> names;
    for (const Column& column : columns) names.push_back(column.name);
    text += JoinCells(columns, names);

    const auto header = file.first(std::min<std::size_t>(info.HeaderLength, file.size()));
    // A header that is not the kind's own is written out, since the loader would otherwise put the
    // standard one in its place.
    if (KindOfHeader(file) != kind) text += std::string(1, kHiddenMark) + " header=" + Hex(header) + '\n';

    // Whole records only. With a 10-byte header, 4-byte records and 23 bytes there are 3 rows, and
    // the last byte goes into the partial entry.
    const std::uint32_t rows = static_cast<std::uint32_t>((file.size() - header.size()) / info.RecordSize);
    for (std::uint32_t r = 0; r < rows; ++r) {
        const auto row = file.subspan(header.size() + std::size_t{r} * info.RecordSize, info.RecordSize);
        std::vector<std::string> cells;
        std::string hidden;
        for (const Column& column : columns) {
            const auto bytes = row.subspan(column.field->DataOffset, column.field->DataSize);
            cells.push_back(CellText(bytes, *column.field));
            // A number that does not fit its field comes back only with its bytes beside it,
            // so that no one loads such a number by typing it.
            const bool misfit = column.field->IsNumeric() && !NumberMisfit(cells.back(), *column.field).empty();
            if (misfit || CanonicalField(bytes, *column.field) != Bytes(bytes.begin(), bytes.end()))
                hidden += ' ' + column.name + '=' + Hex(bytes);
        }
        text += JoinCells(columns, cells);
        if (!hidden.empty()) text += kHiddenMark + hidden + '\n';
    }
    const auto partial = file.subspan(header.size() + std::size_t{rows} * info.RecordSize);
    if (!partial.empty()) text += std::string(1, kHiddenMark) + " partial=" + Hex(partial) + '\n';
    // Converted only now, because the padding above counts one byte per character.
    return platform::Cp852ToUtf8(text);
}

// Stops at the first error; no part of a table is given back.
std::variant<LoadedTable, LoadError> LoadTable(std::string_view text) {
    Loader loader;
    int lineNumber = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view utf8 = text.substr(start, end - start);
        // After a last line without a line break this lies past the end, which ends the loop.
        start = end + 1;
        ++lineNumber;
        if (!utf8.empty() && utf8.back() == '\r') utf8.remove_suffix(1);

        auto converted = ToCp852(utf8);
        if (auto* failure = std::get_if<Failure>(&converted)) return LoadError{lineNumber, failure->message};
        // A view into converted, which lasts until the next line; the loader must copy what it
        // keeps.
        const std::string_view line = Trim(std::get<std::string>(converted));
        // Blank lines and remarks are skipped but still counted, so numbers in messages match the
        // text as the user sees it.
        if (line.empty() || line.front() == kRemarkMark) continue;
        // Messages quote the line's own text, which is code page 852 by now.
        if (auto failure = loader.Take(line, lineNumber))
            return LoadError{failure->line ? failure->line : lineNumber, platform::Cp852ToUtf8(failure->message)};
    }
    // When something is missing at the end, the message names the line after the last one; a
    // misfit names its own row.
    if (auto failure = loader.Finish())
        return LoadError{failure->line ? failure->line : lineNumber + 1, platform::Cp852ToUtf8(failure->message)};
    return loader.Table();
}

}  // namespace tables
