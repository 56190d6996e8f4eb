/*
 * Checks what CheckTable reports for table files that are built in memory, without running a
 * table. Each case gives rows as field lists and the findings expected of them. File turns the
 * rows into bytes behind the header of their table kind, and ExpectFindings passes those bytes to
 * CheckTable and compares row numbers and full message texts in order. Rows count from 1, and a
 * finding with row 0 concerns the table as a whole, such as a missing end row. The cases share no
 * state but the constant end row.
 */
#include "runner/tablecheck.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/cp852.h"
#include "tables/real6.h"
#include "tables/rowrecord.h"

namespace runner {
namespace {

using tables::GeneralField;
using tables::MeasurementField;
using tables::TrafficLightField;

// Lists just the fields a row sets, so an empty list stands for a row with nothing in it. Both
// halves of a pair are plain data, which lets one list mix {Cas, "1.0"} with {M1, "1L"}; File
// sorts out which setter each needs.
template <typename Field>
using Row = std::vector<std::pair<Field, std::string>>;  // numeric fields as decimal text

// A table file of rows given field by field.
template <typename Record, typename Field>
std::vector<std::uint8_t> File(tables::TableKind kind, const std::vector<Row<Field>>& rows) {
    // The header comes from the same KindInfo entry as the kind passed to CheckTable, so kind and
    // Record must match: tkGeneral with GeneralRow, and so on.
    const std::string_view header = tables::KindInfo(kind).FileHeader;
    std::vector<std::uint8_t> file(header.begin(), header.end());
    for (const Row<Field>& fields : rows) {
        // A fresh record for each row keeps fields of the row before from leaking into this one.
        // Fields not named stay as the constructor leaves them, and a row given as {} is what the
        // cases expect to be reported as an empty row.
        Record record;
        for (const auto& [field, text] : fields) {
            // The parse result is dereferenced unchecked, so the text of a numeric field in a case
            // must be a valid decimal. Text fields go in as they are, even when too long or wrong
            // for the column, since those are what many cases are about.
            if (Record::Item(field).IsNumeric()) record.SetValue(field, *tables::ParseDecimal(text));
            else record.SetText(field, text);
        }
        file.insert(file.end(), record.bytes.begin(), record.bytes.end());
    }
    return file;
}

// One table and the complete list of what CheckTable should say about it. An empty findings list
// is a test too: it demands that the table raises nothing.
template <typename Field>
struct Case {
    const char* name;
    std::vector<Row<Field>> rows;
    // In the order CheckTable returns them, which need not be the order in which the row sets its
    // fields: a row given as V2, I3, R1, M3 expects its findings as V2, M3, R1, I3.
    std::vector<Finding> findings;
};

// Record has to be named by the caller because it appears in no argument; Field is deduced from
// the cases.
template <typename Record, typename Field>
void ExpectFindings(tables::TableKind kind, const std::vector<Case<Field>>& cases) {
    for (const Case<Field>& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Finding> found = CheckTable(kind, File<Record, Field>(kind, c.rows));
        // A wrong count does not stop the case, so the loops below still show which findings
        // differ. With findings missing at the end, this line is what fails.
        EXPECT_EQ(found.size(), c.findings.size());
        // Bounded by the shorter list, so neither index runs past its end. One finding too many or
        // too few in the middle shifts the rest, and every later pair may then fail as well.
        for (std::size_t i = 0; i < std::min(found.size(), c.findings.size()); ++i) {
            EXPECT_EQ(found[i].row, c.findings[i].row) << found[i].message;
            EXPECT_EQ(found[i].message, c.findings[i].message);
        }
        // Runs just when CheckTable returned more than expected, and prints each surplus finding
        // with its row.
        for (std::size_t i = c.findings.size(); i < found.size(); ++i)
            ADD_FAILURE() << "also row " << found[i].row << ": " << found[i].message;
    }
}

using G = GeneralField;
// Sets no output and tests no condition, so it adds no finding of its own in most tables. It is
// still reported when it is the first of several rows, or when an earlier row raised the D/A,
// which it does not set back.
const Row<G> kSafeEnd = {{G::Komentar, "KONEC"}};

TEST(CheckTable, GeneralTables) {
    // Whether a #name row is a call or a label depends on its place. With #A in rows 1 and 2 above
    // the end row, the call in row 1 finds row 2, but the pass then reaches row 2 as a call too
    // and finds no #A below it, so the finding is on row 2. A field that is too long yields two
    // findings if its cut text still acts: R1 "10" halts the run and also counts as "1", a relay
    // left on. The D/A finding sits on the end row but names the raising row: 0 V in row 1 and 12
    // V in row 2 give "row 2's 12.0 V".
    const std::vector<Case<G>> cases = {
        {"clean: calls, a subroutine below the end row, a safe end",
         {{{G::R1, "1"}, {G::Komentar, "#PUMPA"}},
          {{G::Cas, "1.0"}, {G::M1, "1L"}},
          kSafeEnd,
          {{G::Komentar, "#PUMPA"}, {G::I3, "1"}},
          {{G::Komentar, "#KONEC"}}},
         {}},
        {"the runner's row errors, said in words",
         {{{G::I1, "1"}}, {{G::V3, "11"}, {G::M2, "1LX"}}, kSafeEnd},
         {{2, "V3 holds \"11\", more than the 1 character the runner takes: it halts the run at this row with a row error"},
          {2, "M2 holds \"1LX\", more than the 2 characters the runner takes: it halts the run at this row with a row error"}}},
        {"no end row", {{{G::I1, "1"}}}, {{0, "no end row: no comment begins with KONEC"}}},
        // Below the end row #B is a subroutine that nothing calls, not a call.
        {"call without its label below",
         {{{G::Komentar, "#A"}}, kSafeEnd, {{G::Komentar, "#B"}}, {{G::Komentar, "#KONEC"}}},
         {{1, "call #A: no row of that name below it"}}},
        {"label above the end row is run as a call by every pass",
         {{{G::Komentar, "#A"}}, {{G::Komentar, "#A"}}, {{G::Komentar, "#KONEC"}}, kSafeEnd},
         {{2, "call #A: no row of that name below it"}}},
        {"subroutine without #KONEC", {{{G::Komentar, "#A"}}, kSafeEnd, {{G::Komentar, "#A"}}, {}},
         {{3, "subroutine #A has no #KONEC"}}},
        {"the end row inside a subroutine",
         {{{G::Komentar, "#A"}}, {{G::Komentar, "#A"}}, kSafeEnd, {{G::Komentar, "#KONEC"}}},
         {{2, "call #A: no row of that name below it"}, {2, "subroutine #A: the end row 3 comes before its #KONEC"}}},
        {"a call inside a subroutine loses the outer return point",
         {{{G::Komentar, "#A"}}, kSafeEnd, {{G::Komentar, "#A"}}, {{G::Komentar, "#B"}}, {{G::Komentar, "#KONEC"}},
          {{G::Komentar, "#B"}}, {{G::Komentar, "#KONEC"}}},
         {{4, "call #B inside subroutine #A: #A will not return to its caller"}}},
        {"#KONEC in the main sequence", {{{G::Komentar, "#KONEC"}}, kSafeEnd},
         {{1, "#KONEC outside a subroutine: a pass returns from no call"}}},
        {"end row leaves relays, outputs and motor coils on",
         {{{G::Komentar, "KONEC"}, {G::R2, "1"}, {G::R4, "1"}, {G::I1, "1"}, {G::I12, "1"}, {G::Cas, "0.5"},
           {G::M3, "1d"}}},
         {{1, "the end row leaves relays on: R2 R4"},
          {1, "the end row leaves outputs on: I1 I12"},
          {1, "the end row leaves motor coils on: M3"}}},
        {"a motor command without time steps nothing", {{{G::Komentar, "KONEC"}, {G::M1, "1L"}}},
         {{1, std::string("M1 1L with ČAS 0: the motor takes no step"_cp)}}},
        {"a corrected field still counts as it runs",
         {{{G::Komentar, "KONEC"}, {G::R1, "10"}}},
         {{1, "R1 holds \"10\", more than the 1 character the runner takes: it halts the run at this row with a row error"},
          {1, "the end row leaves relays on: R1"}}},
        {"end row with conditions",
         {{{G::Komentar, "KONEC"}, {G::V1, "1"}}},
         {{1, "the end row has conditions: when they fail, a stop leaves the card as the last row set it"}}},
        {"end row with an A/D window",
         {{{G::Komentar, "konec"}, {G::ADvh, "1"}, {G::Zg, "5"}}},
         {{1, "the end row has conditions: when they fail, a stop leaves the card as the last row set it"}}},
        {"end row sets the D/A above zero", {{{G::Komentar, "KONEC"}, {G::DAiz, "1"}, {G::Vred, "6"}}},
         {{1, "the end row leaves the D/A at 6.0 V"}}},
        {"end row that does not set the D/A a row raised",
         {{{G::DAiz, "1"}, {G::Vred, "0"}}, {{G::DAiz, "1"}, {G::Vred, "12"}}, kSafeEnd},
         {{3, "the end row does not set the D/A: after a stop it may keep row 2's 12.0 V"}}},
        {"end row that writes 0 V", {{{G::DAiz, "1"}, {G::Vred, "12"}}, {{G::Komentar, "KONEC"}, {G::DAiz, "1"}}}, {}},
    };
    ExpectFindings<tables::GeneralRow>(tables::tkGeneral, cases);
}

// Rows that can never do what they say, one fixture a finding.
TEST(CheckTable, RowsThatCannotDoWhatTheySay) {
    // Several cases pin a boundary from both sides. A window of 12 V to 12 V can still be met and
    // raises nothing, while 12.5 V to 20 V lies wholly above the range. An empty row counts before
    // the end row, but the one after it in the same table does not. Comment-only rows are reported
    // where a pass gets to them: row 2 in the main sequence and row 6 inside the called #A, but
    // not row 8, which lies behind #KONEC.
    const std::vector<Case<G>> cases = {
        {"an A/D window upside down",
         {{{G::ADvh, "1"}, {G::Sp, "5"}, {G::Zg, "3"}, {G::I1, "1"}}, kSafeEnd},
         {{1, "the A/D window Sp 5.0 V to Zg 3.0 V has Sp above Zg: the row never runs"}}},
        {"an A/D window above what the converter reads",
         {{{G::ADvh, "1"}, {G::Sp, "12.5"}, {G::Zg, "20"}, {G::I1, "1"}}, kSafeEnd},
         {{1, "the A/D window Sp 12.5 V to Zg 20.0 V lies above the 12 V the A/D reads: the row never runs"}}},
        {"a window that holds 12 V runs", {{{G::ADvh, "1"}, {G::Sp, "12"}, {G::Zg, "12"}, {G::I1, "1"}}, kSafeEnd}, {}},
        {"a negative D/A value",
         {{{G::DAiz, "1"}, {G::Vred, "-2"}}, {{G::Komentar, "KONEC"}, {G::DAiz, "1"}}},
         {{1, "the D/A value -2.0 V is negative: the card puts out 0.0 V"}}},
        {"a time too long for its field",
         {{{G::Cas, "100000000"}, {G::I1, "1"}}, kSafeEnd},
         {{1, std::string("ČAS 100000000.0 does not fit the field, which holds -9.9 to 99.9"_cp)}}},
        {"a motor command in a row without time",
         {{{G::M2, "1d"}, {G::I1, "1"}}, kSafeEnd},
         {{1, std::string("M2 1d with ČAS 0: the motor takes no step"_cp)}}},
        {"an empty row before the end row", {{{G::I1, "1"}}, {}, kSafeEnd, {}},
         {{2, "an empty row before the end row: a pass switches everything off here"}}},
        {"texts a column does not take",
         {{{G::V2, "x"}, {G::I3, "2"}, {G::R1, "a"}, {G::M3, "2L"}, {G::DAiz, "0"}}, kSafeEnd},
         {{1, "V2 holds \"x\": the column takes 1 or 0"},
          {1, "M3 holds \"2L\": the column takes 1L or 1D"},
          {1, "R1 holds \"a\": the column takes 1 or 0"},
          {1, "I3 holds \"2\": the column takes 1 or 0"}}},
        {"rows with only a comment, in a pass and in a subroutine it calls",
         {{{G::I1, "1"}}, {{G::Komentar, "MED"}}, {{G::Komentar, "#A"}, {G::V1, "1"}}, kSafeEnd,
          {{G::Komentar, "#A"}, {G::I2, "1"}}, {{G::Komentar, "V SUB"}}, {{G::Komentar, "#KONEC"}},
          {{G::Komentar, "NIHCE NE KLICE"}}},
         {{2, "a row with only a comment: a pass switches everything off here for an instant"},
          {6, "a row with only a comment: a pass switches everything off here for an instant"}}},
        {"the end row first", {kSafeEnd, {{G::I1, "1"}}}, {{1, "the end row is the first row: no other row ever runs"}}},
        {"a D/A value without DAiz",
         {{{G::Vred, "6"}, {G::I1, "1"}}, kSafeEnd},
         {{1, "Vred 6.0 V without DAiz 1: the D/A is never written"}}},
        {"a negative time",
         {{{G::Cas, "-1"}, {G::I1, "1"}}, kSafeEnd},
         {{1, std::string("ČAS -1.0 is negative: the row has no timed phase"_cp)}}},
        {"a recursive call ends the pass",
         {{{G::Komentar, "#A"}}, kSafeEnd, {{G::Komentar, "#A"}}, {{G::Komentar, "#A"}}, {{G::Komentar, "#KONEC"}}},
         {{4, "call #A inside subroutine #A is recursive: no row below it has the name, so the pass ends there"}}},
    };
    ExpectFindings<tables::GeneralRow>(tables::tkGeneral, cases);
}

// The runner's call search gives up past row 2,500: a label beyond it is never found.
TEST(CheckTable, ALabelBeyondTheSearchLimitSaysSo) {
    std::vector<Row<G>> rows = {{{G::Komentar, "#DALEC"}}, kSafeEnd};
    // Fills rows 3 to 2600, so the label pushed next becomes row 2601, past the 2,500 rows
    // searched. The filler holds only comments but lies below the end row and outside any called
    // subroutine, so it adds no findings.
    rows.resize(2600, {{G::Komentar, "PRAZNO"}});
    rows.push_back({{G::Komentar, "#DALEC"}});
    // Closes the subroutine, which leaves the distance as the one thing wrong with the table.
    rows.push_back({{G::Komentar, "#KONEC"}});
    const std::vector<Case<G>> cases = {
        {"beyond the limit",
         rows,
         {{1, "call #DALEC: its row 2601 lies beyond the 2,500 rows a call searches: the pass ends at the call"}}}};
    ExpectFindings<tables::GeneralRow>(tables::tkGeneral, cases);
}

using T = TrafficLightField;

TEST(CheckTable, TrafficLightTables) {
    // Lamps are judged per light first and then across both: row 2 with RD2, ZE2 and ZE1 gives the
    // red and green clash on light 2 before the finding that both lights are green. An end row may
    // leave red lamps on, but RU1 "10" is cut to "1" and reported as a lamp left on. A condition
    // that asks for 0, as V4 does here, is as much a condition as one that asks for 1.
    const std::vector<Case<T>> cases = {
        {"a clean crossing",
         {{{T::RD1, "1"}, {T::ZE2, "1"}, {T::Cas, "5"}}, {{T::ZE1, "1"}, {T::RD2, "1"}}, {{T::Komentar, "KONEC"}}},
         {}},
        {"red and green on one light, both lights green",
         {{{T::RD1, "1"}, {T::ZE1, "1"}}, {{T::RD2, "1"}, {T::ZE2, "1"}, {T::ZE1, "1"}}, {{T::Komentar, "KONEC"}}},
         {{1, "light 1 shows red and green at once"},
          {2, "light 2 shows red and green at once"},
          {2, "both lights show green at once"}}},
        {"the row error line, and the lamp as the cut field lights it",
         {{{T::RU1, "10"}, {T::RD1, "1"}, {T::Komentar, "KONEC"}}},
         {{1, "RU1 holds \"10\", more than the 1 character the runner takes: it halts the run at this row with a row error"},
          {1, "the end row leaves lamps on: RU1"}}},
        {"a lamp column that holds another text",
         {{{T::RU2, "x"}, {T::Cas, "1"}}, {{T::Komentar, "KONEC"}}},
         {{1, "RU2 holds \"x\": the column takes 1 or 0"}}},
        {"an all-red end row is the safe state", {{{T::Komentar, "KONEC"}, {T::RD1, "1"}, {T::RD2, "1"}}}, {}},
        {"end row with an input condition",
         {{{T::Komentar, "KONEC"}, {T::V4, "0"}}},
         {{1, "the end row has conditions: when they fail, a stop leaves the card as the last row set it"}}},
    };
    ExpectFindings<tables::TrafficLightRow>(tables::tkTrafficLight, cases);
}

using M = MeasurementField;

TEST(CheckTable, MeasurementTables) {
    // The same wrong text is reported differently by column: "x" in R2 gets the message about what
    // the column takes, while "x" in V1 gets a single finding that the row never runs. An end row
    // with DAiz "1" and no Vrednost is clean, because it sets the D/A to 0 V.
    const std::vector<Case<M>> cases = {
        {"a clean sweep",
         {{{M::DAiz, "1"}, {M::Vrednost, "6"}, {M::Cas, "2"}, {M::R1, "1"}},
          {{M::Komentar, "KONEC"}, {M::DAiz, "1"}}},
         {}},
        {"an input field that tests nothing is not corrected",
         {{{M::V1, "x"}}, {{M::Komentar, "KONEC"}}},
         {{1, "V1 and V2 hold neither 1 nor 0: the row never runs"}}},
        {"a relay column that holds another text, and an empty row",
         {{{M::R2, "x"}, {M::Cas, "1"}}, {}, {{M::Komentar, "KONEC"}}},
         {{1, "R2 holds \"x\": the column takes 1 or 0"},
          {2, "an empty row before the end row: a pass switches everything off here"}}},
        {"a D/A value without DAiz", {{{M::Vrednost, "4"}, {M::Cas, "1"}}, {{M::Komentar, "KONEC"}}},
         {{1, "Vrednost 4.0 V without DAiz 1: the D/A is never written"}}},
        {"end row leaves a relay and the D/A on",
         {{{M::Komentar, "KONEC"}, {M::R2, "1"}, {M::DAiz, "1"}, {M::Vrednost, "3"}}},
         {{1, "the end row leaves relays on: R2"}, {1, "the end row leaves the D/A at 3.0 V"}}},
    };
    ExpectFindings<tables::MeasurementRow>(tables::tkMeasurement, cases);
}

TEST(CheckTable, OnlyWholeRecordsAreRows) {
    // Calls File directly, since ExpectFindings builds its bytes from whole rows and leaves no
    // chance to append a broken one.
    auto file = File<tables::GeneralRow, G>(tables::tkGeneral, {kSafeEnd});
    // 70 bytes are fewer than the 135 of a general row, so row 2 stays incomplete. The expected
    // list has the truncation alone, with row 0, so nothing may be reported about the fields those
    // 0xFF bytes would fall in.
    file.resize(file.size() + 70, 0xFF);  // the start of a row never completed
    EXPECT_EQ(CheckTable(tables::tkGeneral, file),
              (std::vector<Finding>{{0, "the file ends 70 bytes into row 2 of 135: truncated, and the runners never read "
                                        "that row"}}));
}

}  // namespace
}  // namespace runner
