/*
 * Checks the text that a table field shows on screen for a given stored value. OneField parses a
 * template, makes a zeroed row of the record size it yields, stores a value there and asks
 * DisplayText for the result, so most cases pass through the stored form as well as the
 * formatting. The last two tests work on layouts of several items, one for separators and absent
 * rows, the other for the text that NumericEditText makes straight from a number.
 */
#include "tables/fielddisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tables/real6.h"
#include "tables/rowrecord.h"

namespace tables {
namespace {

// A one-field template and a row record for it.
class OneField {
public:
    explicit OneField(std::string rowTemplate)
        : layout_(ParseTemplate(rowTemplate)), row_(layout_.RecordSize) {}

    const TemplateItem& item() const { return layout_.Items.front(); }
    std::span<const std::uint8_t> row() const { return row_; }
    // Writable access to the raw row, for contents that SetFieldText would not be asked to store.
    std::vector<std::uint8_t>& bytes() { return row_; }

    // Returns the object itself so that a case fits in one expression, as in
    // OneField("rr.r").Holding(5).Shown().
    OneField& Holding(double value) {
        SetFieldValue(row_, item(), value);
        return *this;
    }
    OneField& Holding(std::string_view text) {
        SetFieldText(row_, item(), text);
        return *this;
    }
    std::string Shown(FieldShow show = FieldShow::Formatted) const { return DisplayText(item(), row_, show); }

private:
    // Has to stay declared before row_, because members are initialised in that order and the row
    // takes its size from the layout.
    TemplateLayout layout_;
    std::vector<std::uint8_t> row_;
};

TEST(FieldDisplay, NumericFields) {
    struct Case {
        const char* rowTemplate;
        double value;
        FieldShow show;
        const char* shown;
    };
    // A number that needs more places than the template has turns every digit place into an
    // asterisk and keeps the point: -12.5 takes five characters where "rr.r" has four. The size is
    // judged after rounding, so 99.6 in "rr" becomes 100 and no longer fits. Zero is blank when
    // formatted and appears only while editing.
    const Case cases[] = {
        {"rr.r", 12.5, FieldShow::Formatted, "12.5"},
        {"rr.r", 5, FieldShow::Formatted, " 5.0"},
        {"rr.r", -5, FieldShow::Formatted, "-5.0"},
        {"rr.r", -12.5, FieldShow::Formatted, "**.*"},
        {"rr.r", 100, FieldShow::Formatted, "**.*"},
        {"rr.r", 0, FieldShow::Formatted, "    "},
        {"rr.r", 0, FieldShow::Editing, " 0.0"},
        {"rr.r", 0, FieldShow::EditingNegative, "-0.0"},
        {"rr.r", 5, FieldShow::EditingNegative, "-5.0"},
        {"rr.r", 12.5, FieldShow::EditingNegative, "**.*"},  // the minus takes the last free place
        {"rr.r", -5, FieldShow::EditingNegative, "-5.0"},
        {"rr.r", 0.04, FieldShow::Formatted, " 0.0"},      // not zero, so it shows
        {"rr      ", 7, FieldShow::Formatted, " 7      "},
        {"rr      ", 99.6, FieldShow::Formatted, "**      "},
        {"rr      ", 0, FieldShow::Formatted, "        "},
        {"rrrr", 1e38, FieldShow::Formatted, "****"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rowTemplate << " " << c.value << " " << int(c.show));
        EXPECT_EQ(OneField(c.rowTemplate).Holding(c.value).Shown(c.show), c.shown);
    }
}

TEST(FieldDisplay, NumbersBeyondTenToTheThirtyFiveShowAsAsterisksWhateverTheRoom) {
    const std::string forty(40, 'r');
    // The expected text starts from the value as the six-byte real holds it, since that format
    // cannot keep 1e35 exactly. Being just below 1e35 it has 35 digits, which leaves 5 spaces of
    // the 40 places.
    const double stored = Real6ToDouble(DoubleToReal6(1e35));  // just below 1e35
    EXPECT_EQ(OneField(forty).Holding(1e35).Shown(), std::string(5, ' ') + FormatFixed(stored, 35, 0));
    // 1e36 has 37 digits and would fit in 40 places, so the asterisks come from the limit on size
    // and not from the width.
    EXPECT_EQ(OneField(forty).Holding(1e36).Shown(), std::string(40, '*'));
}

TEST(FieldDisplay, TextFields) {
    struct Case {
        const char* rowTemplate;
        std::string text;
        FieldShow show;
        const char* shown;
    };
    // Characters fill the "s" places in order and step over literals, so ABC in "ss.s" shows as
    // AB.C. Short text is filled up with spaces.
    const Case cases[] = {
        {"ss  ", "AB", FieldShow::Formatted, "AB  "},
        {"ss  ", "A", FieldShow::Formatted, "A   "},
        {"ss  ", "", FieldShow::Formatted, "    "},
        {"ss  ", " ", FieldShow::Formatted, "    "},
        {"ss  ", "", FieldShow::Editing, "    "},
        {"ss.s", "  ", FieldShow::Formatted, "    "},   // blank: the literal "." goes too
        {"ss.s", "  ", FieldShow::Editing, "  . "},
        {"ss.s", "ABC", FieldShow::Formatted, "AB.C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rowTemplate << " '" << c.text << "'");
        EXPECT_EQ(OneField(c.rowTemplate).Holding(c.text).Shown(c.show), c.shown);
    }
}

TEST(FieldDisplay, DamagedLengthByteShowsOnlyTheFieldsPositions) {
    OneField field("ss|");
    // The first byte is the length of the text. It claims 200 characters, but the field has two
    // places and the row only two bytes after it, so reading must stop at Y.
    field.bytes() = {200, 'X', 'Y'};
    EXPECT_EQ(field.Shown(), "XY");
}

TEST(FieldDisplay, ItemsWithoutDataAndRowsThatAreNotThere) {
    // Splits into four items: the number, the bar, the literal "ab" and the closing \xBA. The bar
    // is shown as \xB3, the other literals as they are.
    const TemplateLayout layout = ParseTemplate("rr.r|ab\xBA");
    ASSERT_EQ(layout.Items.size(), 4u);
    const std::vector<std::uint8_t> row(layout.RecordSize);
    EXPECT_EQ(DisplayText(layout.Items[1], row, FieldShow::Formatted), "\xB3");
    EXPECT_EQ(DisplayText(layout.Items[2], row, FieldShow::Formatted), "ab");
    // Literals need no row data, so an empty row changes nothing for them.
    EXPECT_EQ(DisplayText(layout.Items[3], {}, FieldShow::Formatted), "\xBA");
    // A data field without a row stays blank even while editing, where a stored zero would show as
    // " 0.0".
    EXPECT_EQ(DisplayText(layout.Items[0], {}, FieldShow::Editing), "    ");
}

TEST(FieldDisplay, NumericEditText) {
    const TemplateLayout layout = ParseTemplate("rr.r|rr");
    const TemplateItem& withDecimals = layout.Items[0];
    // Index 2, because the bar between the two fields is an item too.
    const TemplateItem& whole = layout.Items[2];
    // Short numbers are padded on the left to the field's width. One that is too long comes back
    // whole and without asterisks: 100 gives the five characters "100.0" for four places, so a
    // caller can tell by the length.
    EXPECT_EQ(NumericEditText(5, withDecimals), " 5.0");
    EXPECT_EQ(NumericEditText(-5, withDecimals), "-5.0");
    EXPECT_EQ(NumericEditText(12.5, withDecimals), "12.5");
    EXPECT_EQ(NumericEditText(100, withDecimals), "100.0");  // longer: it does not fit
    EXPECT_EQ(NumericEditText(7, whole), " 7");
    EXPECT_EQ(NumericEditText(12, whole), "12");
}

}  // namespace
}  // namespace tables
