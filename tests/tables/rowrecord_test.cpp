/*
 * Checks where a row's fields sit in its raw bytes and that reads and writes stay inside them. The
 * tests set one side, named field or byte array, and look at the other, so a shifted offset or a
 * stray write shows. A text field is a length byte followed by a fixed number of positions; a
 * number is a six-byte Real6.
 */
#include "tables/rowrecord.h"

#include <gtest/gtest.h>

#include "tables/real6.h"

namespace tables {
namespace {

TEST(RowRecord, NamedFieldsReachTheirBytes) {
    GeneralRow row;
    row.SetValue(GeneralField::Vred, 12.5);
    row.SetText(GeneralField::I10, "1");
    row.SetText(GeneralField::Komentar, "#START");
    const Real6 vred = DoubleToReal6(12.5);
    EXPECT_TRUE(std::equal(vred.bytes.begin(), vred.bytes.end(), row.bytes.begin() + 93));
    EXPECT_EQ(row.bytes[126], 1);
    EXPECT_EQ(row.bytes[127], '1');
    EXPECT_EQ(row.bytes[69], 6);
    EXPECT_EQ(row.Text(GeneralField::Komentar), "#START");
    EXPECT_EQ(row.Value(GeneralField::Vred), 12.5);

    MeasurementRow measurement;
    measurement.SetValue(MeasurementField::Vrednost, 6);
    // A Real6 starts with its exponent: 6 is 0.75 times 2 to the 3rd, and 0x83 is 0x80 plus 3.
    EXPECT_EQ(measurement.bytes[16], 0x83);
    TrafficLightRow light;
    light.SetText(TrafficLightField::RD1, "1");
    EXPECT_EQ(light.bytes[18], 1);
}

TEST(RowRecord, TextNeverReachesPastItsField) {
    GeneralRow row;
    // A damaged length byte reads as the field's two positions.
    row.bytes[6] = 255;
    row.bytes[7] = '1';
    row.bytes[8] = '1';
    row.bytes[9] = 1;
    row.bytes[10] = '0';
    EXPECT_EQ(row.Text(GeneralField::V1), "11");
    EXPECT_EQ(row.Text(GeneralField::V2), "0");

    // Writing keeps to the positions and leaves the neighbour alone.
    row.SetText(GeneralField::V1, "abc");
    EXPECT_EQ(row.Text(GeneralField::V1), "ab");
    EXPECT_EQ(row.Text(GeneralField::V2), "0");
}

TEST(RowRecord, CuttingAFieldToItsOwnStartKeepsTheOtherBytes) {
    GeneralRow row;
    row.SetText(GeneralField::M2, "1LX");
    row.SetText(GeneralField::M2, row.Text(GeneralField::M2).substr(0, 2));
    EXPECT_EQ(row.Text(GeneralField::M2), "1L");
    EXPECT_EQ(row.bytes[49 + 3], 'X');  // after the length: no meaning, left as it was
}

TEST(RowRecord, ItemsThatDoNotFitTheRowReadAsEmpty) {
    const std::uint8_t shortRow[4] = {2, 'A', 'B', 0};
    const TemplateLayout layout = ParseTemplate("sssss");
    // The letters are there behind their length of 2, but the whole field is longer than four
    // bytes, so nothing is read. The six-byte number likewise gives 0.
    EXPECT_EQ(FieldText(shortRow, layout.Items[0]), "");
    EXPECT_EQ(FieldValue(shortRow, ParseTemplate("rr").Items[0]), 0.0);
    // Measurement rows have eight fields, so 9 is the first number past the end.
    EXPECT_FALSE(FieldItem(tkMeasurement, 9).IsField());
    EXPECT_FALSE(FieldItem(tkNone, 1).IsField());
}

}  // namespace
}  // namespace tables
