// dronvik diff A B: two tables row by row, as a teacher reads them beside a verdict: the
// rows added, removed and changed, a changed row by its fields. Rows are numbered as in A,
// an added one as in B.
#include <algorithm>
#include <ostream>

#include "cli/tablefiles.h"
#include "cli/tool.h"
#include "platform/cp852.h"
#include "tables/real6.h"
#include "tables/rowrecord.h"
#include "tables/tablefile.h"
#include "tables/tabletext.h"

namespace cli {

namespace {

// A row as the table window shows it: each field's column and text, numbers with the
// field's decimals, 0 as nothing; UTF-8.
using Cells = std::vector<std::pair<std::string, std::string>>;

std::vector<Cells> RowsOf(const TableFile& table) {
    const tables::TableKindInfo& info = tables::KindInfo(table.kind);
    const std::span<const std::uint8_t> file = AsBytes(table.bytes);
    std::vector<Cells> rows;
    const std::uint32_t count = tables::RowCount(info, static_cast<std::int64_t>(file.size()));
    for (std::uint32_t r = 0; r < count; ++r) {
        const auto record = file.subspan(static_cast<std::size_t>(tables::RowOffset(info, r)), info.RecordSize);
        Cells cells;
        for (const tables::TemplateItem& field : tables::LayoutOf(table.kind).Items) {
            if (!field.IsField()) continue;
            std::string text;
            if (!field.IsNumeric()) text = tables::FieldText(record, field);
            else if (const double value = tables::FieldValue(record, field); value != 0)
                text = tables::FormatFixed(value, 0, field.Decimals);
            cells.emplace_back(platform::Cp852ToUtf8(tables::ColumnName(table.kind, field)), platform::Cp852ToUtf8(text));
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

// "V2 1, KOMENTAR PREVERI V2": the fields that hold something.
std::string Filled(const Cells& row) {
    std::string text;
    for (const auto& [column, value] : row)
        if (!value.empty()) text += (text.empty() ? "" : ", ") + column + " " + value;
    return text.empty() ? "an empty row" : text;
}

// "ČAS 1.0 -> 1.1, V1 1 -> (empty)"
std::string Changes(const Cells& a, const Cells& b) {
    std::string text;
    const auto shown = [](const std::string& value) { return value.empty() ? std::string("(empty)") : value; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].second != b[i].second)
            text += (text.empty() ? "" : ", ") + a[i].first + " " + shown(a[i].second) + " -> " + shown(b[i].second);
    return text;
}

// The pairs of rows kept from a to b, in order: a longest common subsequence. Rows alike
// at both ends are taken first; a middle too large for the table of lengths is all changed.
std::vector<std::pair<std::size_t, std::size_t>> KeptRows(const std::vector<Cells>& a, const std::vector<Cells>& b) {
    std::size_t head = 0, tail = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
    const std::size_t n = a.size() - head - tail, m = b.size() - head - tail;
    std::vector<std::pair<std::size_t, std::size_t>> kept;
    for (std::size_t i = 0; i < head; ++i) kept.emplace_back(i, i);
    constexpr std::size_t kLargestTable = 4'000'000;
    if (n > 0 && m > 0 && (n + 1) * (m + 1) <= kLargestTable) {
        std::vector<std::uint32_t> length((n + 1) * (m + 1), 0);
        const auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return length[i * (m + 1) + j]; };
        for (std::size_t i = n; i-- > 0;)
            for (std::size_t j = m; j-- > 0;)
                at(i, j) = a[head + i] == b[head + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
        for (std::size_t i = 0, j = 0; i < n && j < m;) {
            if (a[head + i] == b[head + j]) kept.emplace_back(head + i++, head + j++);
            else if (at(i + 1, j) >= at(i, j + 1)) ++i;
            else ++j;
        }
    }
    for (std::size_t k = tail; k > 0; --k) kept.emplace_back(a.size() - k, b.size() - k);
    return kept;
}

int Diff(const Tool& tool, const Invocation& given, std::ostream& out, std::ostream& err) {
    const std::string &pathA = given.operands[0], &pathB = given.operands[1];
    std::string problem;
    const auto a = ReadTable(pathA, problem);
    const auto b = a ? ReadTable(pathB, problem) : std::nullopt;
    if (!b) {
        err << Prefix(tool.info) << problem << '\n';
        return kUnusable;
    }
    if (a->kind != b->kind) {
        err << Prefix(tool.info) << pathA << " is a " << tables::KindName(a->kind) << " table, " << pathB << " a "
            << tables::KindName(b->kind) << " table\n";
        return kUnusable;
    }
    const std::vector<Cells> rowsA = RowsOf(*a), rowsB = RowsOf(*b);
    auto kept = KeptRows(rowsA, rowsB);
    kept.emplace_back(rowsA.size(), rowsB.size());  // the end, as one more pair kept
    std::size_t added = 0, removed = 0, changed = 0, i = 0, j = 0;
    const auto number = [](std::size_t index) { return std::to_string(index + 1); };
    for (const auto& [nextA, nextB] : kept) {
        // Between two kept pairs: rows of a that became rows of b, then what is left over.
        for (; i < nextA && j < nextB; ++i, ++j, ++changed)
            out << "row " << number(i) << (i == j ? "" : " (now " + number(j) + ")") << ": " << Changes(rowsA[i], rowsB[j])
                << '\n';
        for (; i < nextA; ++i, ++removed) out << "row " << number(i) << " removed: " << Filled(rowsA[i]) << '\n';
        for (; j < nextB; ++j, ++added) out << "added as row " << number(j) << ": " << Filled(rowsB[j]) << '\n';
        ++i, ++j;
    }
    if (added + removed + changed == 0) {
        out << "the same " << rowsA.size() << " rows\n";
        return kClean;
    }
    out << changed << " changed, " << added << " added, " << removed << " removed of " << rowsA.size() << " rows\n";
    return kFindings;
}

}  // namespace

const Tool kDiffTool{{"diff", "A B", 2, 2, "lists the rows of table B added, removed and changed from table A", {}}, Diff};

}  // namespace cli
