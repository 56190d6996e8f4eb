#include "runner/tablecheck.h"

#include <algorithm>
#include <optional>
#include <set>

#include "platform/cp852.h"
#include "runner/rowcheck.h"
#include "runner/rowdecode.h"
#include "tables/real6.h"
#include "tables/rowrecord.h"
#include "tables/tablefile.h"
#include "tables/tabletext.h"

namespace runner {

namespace {

using tables::GeneralField;
using tables::MeasurementField;
using tables::Nth;
using tables::TrafficLightField;

// The call search of the runners gives up past this row.
constexpr std::uint32_t kCallSearchLimit = 2500;

// What one row means to the checks, whatever its kind.
struct RowSummary {
    std::string comment;
    std::vector<std::string> faults;  // row errors and faults of the row alone, in order
    bool conditional = false;         // its actions may not run
    // Groups of what its actions leave switched on: {"relays", {"R1", "R3"}}, ...
    std::vector<std::pair<std::string, std::vector<std::string>>> switchedOn;
    bool writesAnalog = false;
    std::uint16_t analogValue = 0;
    double analogVolts = 0;
    bool empty = false;  // every field empty or 0: a pass switches everything off here
    bool commentOnly = false;  // nothing but a comment, which names no call or end
};

std::string Volts(double volts) { return tables::FormatFixed(volts, 0, 1) + " V"; }

std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
    return text;
}

// The names of the bits set in `bits`, bit b named names[b].
template <std::size_t N>
std::vector<std::string> NamesOfBits(unsigned bits, const std::array<const char*, N>& names) {
    std::vector<std::string> on;
    for (std::size_t b = 0; b < N; ++b)
        if ((bits >> b & 1u) != 0 && names[b] != nullptr) on.emplace_back(names[b]);
    return on;
}

constexpr std::array<const char*, 8> kRelayBits = {nullptr, nullptr, nullptr, nullptr, "R1", "R2", "R3", "R4"};
constexpr std::array<const char*, 12> kOutputBits = {"I1", "I2", "I3", "I4", "I5",  "I6",
                                                     "I7", "I8", "I9", "I10", "I11", "I12"};
constexpr std::array<const char*, 10> kLampBits = {"RD1", "RD2", nullptr, nullptr, "RU1",
                                                   "RU2", nullptr, nullptr, "ZE1", "ZE2"};

void AddSwitchedOn(RowSummary& summary, const char* group, std::vector<std::string> names) {
    if (!names.empty()) summary.switchedOn.emplace_back(group, std::move(names));
}

// `column` is the D/A value's column, which counts only with DAiz 1.
void SetAnalog(RowSummary& summary, std::optional<std::uint16_t> value, double volts, const char* column) {
    if (value && volts < 0) summary.faults.push_back("the D/A value " + Volts(volts) + " is negative: the card puts out 0.0 V");
    if (!value && volts != 0)
        summary.faults.push_back(std::string(column) + " " + Volts(volts) + " without DAiz 1: the D/A is never written");
    summary.writesAnalog = value.has_value();
    summary.analogValue = value.value_or(0);
    summary.analogVolts = volts;
}

RowSummary Summarise(tables::GeneralRow row) {
    RowSummary summary;
    // The runner's corrections shape what the row does; CheckFields says them in words.
    const RowCheck check = CheckGeneralRow(row);
    const DecodedGeneralRow decoded = DecodeRow(row);
    summary.comment = row.Text(GeneralField::Komentar);
    summary.conditional = decoded.Inputs.Present || decoded.AnalogWindow;
    AddSwitchedOn(summary, "relays", NamesOfBits(decoded.RelayByte, kRelayBits));
    AddSwitchedOn(summary, "outputs", NamesOfBits(decoded.OutputWord, kOutputBits));
    // A motor's last half-step leaves its coils energised; only a later output write clears them.
    std::vector<std::string> coils;
    for (int k = 1; k <= 3; ++k)
        if (decoded.Seconds > 0 && decoded.Motors[static_cast<std::size_t>(k - 1)] != MotorCommand::Idle)
            coils.push_back("M" + std::to_string(k));
    AddSwitchedOn(summary, "motor coils", std::move(coils));
    SetAnalog(summary, decoded.AnalogOutput, row.Value(GeneralField::Vred), "Vred");
    if (decoded.Seconds <= 0 && !check.HasError())
        for (int k = 1; k <= 3; ++k)
            if (decoded.Motors[static_cast<std::size_t>(k - 1)] != MotorCommand::Idle)
                summary.faults.push_back("M" + std::to_string(k) + " " + std::string(row.Text(Nth(GeneralField::M1, k))) +
                                         std::string(" with ČAS 0: the motor takes no step"_cp));
    if (decoded.AnalogWindow) {
        const std::string window = "the A/D window Sp " + Volts(decoded.LowerVolts) + " to Zg " + Volts(decoded.UpperVolts);
        if (decoded.LowerVolts > decoded.UpperVolts)
            summary.faults.push_back(window + " has Sp above Zg: the row never runs");
        else if (decoded.LowerVolts > 12)
            summary.faults.push_back(window + " lies above the 12 V the A/D reads: the row never runs");
    }
    return summary;
}

RowSummary Summarise(tables::TrafficLightRow row) {
    RowSummary summary;
    CheckTrafficLightRow(row);
    const DecodedTrafficLightRow decoded = DecodeRow(row);
    summary.comment = row.Text(TrafficLightField::Komentar);
    summary.conditional = decoded.Inputs.Present;
    const auto lit = [&](const char* lamp) {
        const auto names = NamesOfBits(decoded.LightWord, kLampBits);
        return std::find(names.begin(), names.end(), lamp) != names.end();
    };
    if (lit("RD1") && lit("ZE1")) summary.faults.emplace_back("light 1 shows red and green at once");
    if (lit("RD2") && lit("ZE2")) summary.faults.emplace_back("light 2 shows red and green at once");
    if (lit("ZE1") && lit("ZE2")) summary.faults.emplace_back("both lights show green at once");
    // Red is the safe state a crossing stops in: only the other lamps are left on.
    auto lamps = NamesOfBits(decoded.LightWord, kLampBits);
    std::erase_if(lamps, [](const std::string& lamp) { return lamp.starts_with("RD"); });
    AddSwitchedOn(summary, "lamps", std::move(lamps));
    return summary;
}

RowSummary Summarise(const tables::MeasurementRow& row) {
    RowSummary summary;
    const DecodedMeasurementRow decoded = DecodeRow(row);
    summary.comment = row.Text(MeasurementField::Komentar);
    summary.conditional = decoded.Inputs.Present;
    // Measurement rows are not corrected, so such a condition tests nothing and never holds.
    if (decoded.Inputs.Present && decoded.Inputs.CareMask == 0)
        summary.faults.emplace_back("V1 and V2 hold neither 1 nor 0: the row never runs");
    AddSwitchedOn(summary, "relays", NamesOfBits(decoded.RelayByte, kRelayBits));
    SetAnalog(summary, decoded.AnalogOutput, row.Value(MeasurementField::Vrednost), "Vrednost");
    return summary;
}

// What a text field may hold besides nothing, by its column: a motor takes a step
// command, every other column 1 or 0.
bool IsMotorColumn(tables::TableKind kind, std::string_view column) {
    return kind == tables::tkGeneral && column.size() == 2 && column[0] == 'M';
}
bool ColumnTakes(tables::TableKind kind, std::string_view column, std::string_view text) {
    if (IsMotorColumn(kind, column)) return text == "1L" || text == "1l" || text == "1D" || text == "1d";
    return text == "1" || text == "0";
}

// The findings about single fields: numbers wider than their field, texts longer than the
// runner takes (its row errors), texts their column does not take. The inputs of a
// measurement row that tests nothing have their finding already.
void CheckFields(tables::TableKind kind, std::span<const std::uint8_t> record, RowSummary& summary) {
    const bool measurement = kind == tables::tkMeasurement;
    const bool inputsReported = measurement && !summary.faults.empty() && summary.faults.front().starts_with("V1 and V2");
    bool empty = true, blankBesideComment = true;
    for (const tables::TemplateItem& field : tables::LayoutOf(kind).Items) {
        if (!field.IsField()) continue;
        const std::string column = tables::ColumnName(kind, field);
        if (field.IsNumeric()) {
            const double value = tables::FieldValue(record, field);
            empty = empty && value == 0;
            blankBesideComment = blankBesideComment && value == 0;
            const std::string number = tables::FormatFixed(value, 0, field.Decimals);
            if (std::string misfit = tables::NumberMisfit(number, field); !misfit.empty())
                summary.faults.push_back(column + " " + number + " " + misfit);
            else if (column == "ČAS"_cp && value < 0)
                summary.faults.push_back(column + " " + number + " is negative: the row has no timed phase");
            continue;
        }
        const std::string_view text = tables::FieldText(record, field);
        empty = empty && text.empty();
        blankBesideComment = blankBesideComment && (column == "KOMENTAR" || text.empty());
        if (column == "KOMENTAR" || text.empty() || ColumnTakes(kind, column, text)) continue;
        const std::size_t allowed = IsMotorColumn(kind, column) ? 2 : 1;
        if (!measurement && text.size() > allowed) {
            summary.faults.push_back(column + " holds \"" + std::string(text) + "\", more than the " +
                                     std::to_string(allowed) + (allowed == 1 ? " character" : " characters") +
                                     " the runner takes: it halts the run at this row with a row error");
            continue;
        }
        if (inputsReported && column.starts_with('V')) continue;
        summary.faults.push_back(column + " holds \"" + std::string(text) + "\": the column takes " +
                                 (IsMotorColumn(kind, column) ? "1L or 1D" : "1 or 0"));
    }
    summary.empty = empty;
    summary.commentOnly = blankBesideComment && !empty && !IsCall(summary.comment) && !IsEndRow(summary.comment);
}

template <typename Row>
std::vector<RowSummary> SummariseRows(tables::TableKind kind, std::span<const std::uint8_t> file) {
    const tables::TableKindInfo& info = tables::KindInfo(kind);
    std::vector<RowSummary> rows;
    const std::uint32_t count = tables::RowCount(info, static_cast<std::int64_t>(file.size()));
    for (std::uint32_t r = 0; r < count; ++r) {
        Row row;
        const auto record = file.subspan(static_cast<std::size_t>(tables::RowOffset(info, r)), Row::kSize);
        std::copy(record.begin(), record.end(), row.bytes.begin());
        rows.push_back(Summarise(row));
        CheckFields(kind, record, rows.back());
    }
    return rows;
}

bool IsCallRow(const RowSummary& row) { return IsCall(row.comment) && !IsSubroutineEnd(row.comment); }

class TableChecker {
public:
    explicit TableChecker(std::vector<RowSummary> rows) : rows_(std::move(rows)) {
        for (std::size_t i = 0; i < rows_.size() && !end_; ++i)
            if (IsEndRow(rows_[i].comment)) end_ = i;
    }

    std::vector<Finding> Findings() {
        for (std::size_t i = 0; i < rows_.size(); ++i)
            for (const std::string& fault : rows_[i].faults) Add(i, fault);
        CheckCalls();
        CheckStrayReturns();
        CheckEmptyRows();
        CheckEndRow();
        std::stable_sort(findings_.begin(), findings_.end(),
                         [](const Finding& a, const Finding& b) { return a.row < b.row; });
        return findings_;
    }

private:
    void Add(std::size_t index, std::string message) {
        findings_.push_back({static_cast<std::uint32_t>(index + 1), std::move(message)});
    }

    bool AboveEndRow(std::size_t index) const { return !end_ || index < *end_; }

    // The first row below `index` with its comment, within the call search or anywhere.
    std::optional<std::size_t> NamedBelow(std::size_t index, std::size_t limit) const {
        for (std::size_t j = index + 1; j < rows_.size() && j < limit; ++j)
            if (rows_[j].comment == rows_[index].comment) return j;
        return std::nullopt;
    }
    // The row a call from `index` enters.
    std::optional<std::size_t> CallTarget(std::size_t index) const { return NamedBelow(index, kCallSearchLimit); }

    void CheckCalls() {
        std::set<std::size_t> entries;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (!IsCallRow(rows_[i])) continue;
            if (const auto target = CallTarget(i)) entries.insert(*target);
            // A label only calls when a pass reaches it, which it does above the end row;
            // below it a row no call names is a subroutine nothing uses, which is harmless.
            else if (const auto beyond = NamedBelow(i, rows_.size()); beyond && AboveEndRow(i))
                Add(i, "call " + rows_[i].comment + ": its row " + std::to_string(*beyond + 1) +
                           " lies beyond the 2,500 rows a call searches: the pass ends at the call");
            else if (AboveEndRow(i))
                Add(i, "call " + rows_[i].comment + ": no row of that name below it");
        }
        for (std::size_t entry : entries) CheckSubroutine(entry);
    }

    void CheckSubroutine(std::size_t entry) {
        const std::string& name = rows_[entry].comment;
        for (std::size_t k = entry + 1; k < rows_.size(); ++k) {
            insideSubroutine_.insert(k);
            if (IsSubroutineEnd(rows_[k].comment)) return;
            if (IsEndRow(rows_[k].comment)) {
                Add(entry, "subroutine " + name + ": the end row " + std::to_string(k + 1) + " comes before its #KONEC");
                return;
            }
            // Its own name below its entry is no row of that name further down.
            if (IsCallRow(rows_[k]) && rows_[k].comment == name && !CallTarget(k))
                Add(k, "call " + name + " inside subroutine " + name +
                           " is recursive: no row below it has the name, so the pass ends there");
            // There is one return point: an inner call overwrites the outer one.
            else if (IsCallRow(rows_[k]))
                Add(k, "call " + rows_[k].comment + " inside subroutine " + name + ": " + name +
                           " will not return to its caller");
        }
        Add(entry, "subroutine " + name + " has no #KONEC");
    }

    void CheckStrayReturns() {
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (IsSubroutineEnd(rows_[i].comment) && AboveEndRow(i) && !insideSubroutine_.contains(i))
                Add(i, "#KONEC outside a subroutine: a pass returns from no call");
    }

    // Rows that pass over whatever is on: empty ones, ones with nothing but a comment, in a
    // pass or in a subroutine it calls.
    void CheckEmptyRows() {
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (!AboveEndRow(i) && !insideSubroutine_.contains(i)) continue;
            if (rows_[i].empty && AboveEndRow(i))
                Add(i, "an empty row before the end row: a pass switches everything off here");
            else if (rows_[i].commentOnly)
                Add(i, "a row with only a comment: a pass switches everything off here for an instant");
        }
    }

    // After a stop the runner executes the end row; what it leaves on stays on.
    void CheckEndRow() {
        if (!end_) {
            findings_.push_back({0, "no end row: no comment begins with KONEC"});
            return;
        }
        if (*end_ == 0 && rows_.size() > 1) Add(0, "the end row is the first row: no other row ever runs");
        const RowSummary& end = rows_[*end_];
        if (end.conditional)
            Add(*end_, "the end row has conditions: when they fail, a stop leaves the card as the last row set it");
        for (const auto& [group, names] : end.switchedOn) Add(*end_, "the end row leaves " + group + " on: " + JoinNames(names));
        if (end.writesAnalog) {
            if (end.analogValue > 0) Add(*end_, "the end row leaves the D/A at " + Volts(end.analogVolts));
            return;
        }
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i].writesAnalog && rows_[i].analogValue > 0) {
                Add(*end_, "the end row does not set the D/A: after a stop it may keep row " + std::to_string(i + 1) +
                               "'s " + Volts(rows_[i].analogVolts));
                return;
            }
        }
    }

    std::vector<RowSummary> rows_;
    std::optional<std::size_t> end_;
    std::set<std::size_t> insideSubroutine_;
    std::vector<Finding> findings_;
};

// A file that ends inside a record lost its end: a copy cut short, or a crash mid-write.
std::optional<Finding> Truncation(tables::TableKind kind, std::span<const std::uint8_t> file) {
    const tables::TableKindInfo& info = tables::KindInfo(kind);
    const std::uint32_t partial = tables::PartialRecordBytes(info, static_cast<std::int64_t>(file.size()));
    if (partial == 0) return std::nullopt;
    const std::uint32_t row = tables::RowCount(info, static_cast<std::int64_t>(file.size())) + 1;
    return Finding{0, "the file ends " + std::to_string(partial) + " bytes into row " + std::to_string(row) + " of " +
                          std::to_string(info.RecordSize) + ": truncated, and the runners never read that row"};
}

std::vector<Finding> Findings(tables::TableKind kind, std::span<const std::uint8_t> file) {
    switch (kind) {
    case tables::tkGeneral: return TableChecker(SummariseRows<tables::GeneralRow>(kind, file)).Findings();
    case tables::tkTrafficLight: return TableChecker(SummariseRows<tables::TrafficLightRow>(kind, file)).Findings();
    case tables::tkMeasurement: return TableChecker(SummariseRows<tables::MeasurementRow>(kind, file)).Findings();
    default: return {};
    }
}

}  // namespace

std::vector<Finding> CheckTable(tables::TableKind kind, std::span<const std::uint8_t> file) {
    std::vector<Finding> findings = Findings(kind, file);
    if (const auto truncation = Truncation(kind, file)) findings.insert(findings.begin(), *truncation);
    return findings;
}

}  // namespace runner
