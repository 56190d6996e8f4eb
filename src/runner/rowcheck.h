#pragma once
// Validation of rows before they run. The checks correct the row buffer (never the
// file) and say what was wrong; the caller shows it on the comment line, sounds the
// tone and waits for a key.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tables/rowrecord.h"

namespace runner {

struct RowCheck {
    // Comment-line texts, one per corrected field in check order; each replaces the one
    // before, and each is followed by a 1 ms wait. Traffic-light rows have none.
    std::vector<std::string> FieldMessages;
    // Fields cut to their allowed length; any makes the row erroneous.
    int CorrectedFields = 0;

    bool HasError() const { return CorrectedFields > 0; }
};

RowCheck CheckGeneralRow(tables::GeneralRow& row);
RowCheck CheckTrafficLightRow(tables::TrafficLightRow& row);

// The last line of an erroneous row: "PROGRAMSKA NAPAKA V VRSTICI TABELE :" and the row.
std::string RowErrorLine(std::uint16_t rowCounter);
// The same in at most `width` characters: the words go from the end, as many as it takes,
// and the row number always stays whole.
std::string RowErrorLine(std::uint16_t rowCounter, std::size_t width);

// How an erroneous row is announced after the last field message.
inline constexpr unsigned kRowErrorToneHz = 220;
inline constexpr unsigned kRowErrorToneMs = 1220;
inline constexpr unsigned kFieldMessageWaitMs = 1;

}  // namespace runner
