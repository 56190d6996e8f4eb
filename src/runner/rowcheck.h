#pragma once
// Validation of rows before they run. The checks correct the row buffer (never the
// file) and say what was wrong; the caller shows it on the comment line, sounds the
// tone and waits for a key.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runstatus/runstatus.h"  // kRowErrorKey
#include "tables/rowrecord.h"

namespace runner {

struct RowCheck {
    // One per field cut to its allowed length, in check order: the field's message and the
    // text it held, as "NAPAKA RELE4:  11".
    std::vector<std::string> Causes;
    // Whether the comment line shows them, each replacing the one before and each followed
    // by a 1 ms wait; the traffic-light check names no field there.
    bool CausesOnCommentLine = true;

    bool HasError() const { return !Causes.empty(); }
};

RowCheck CheckGeneralRow(tables::GeneralRow& row);
RowCheck CheckTrafficLightRow(tables::TrafficLightRow& row);

// The last line of an erroneous row: "PROGRAMSKA NAPAKA V VRSTICI TABELE :" and the row.
std::string RowErrorLine(std::uint16_t rowCounter);
// The same in at most `width` characters: the words go from the end, as many as it takes,
// and the row number always stays whole.
std::string RowErrorLine(std::uint16_t rowCounter, std::size_t width);

// The hint line while an erroneous row waits for its key: the first cause and, briefly,
// what the key does, in at most `width` characters; else what the key does, in full.
std::string RowErrorHint(const RowCheck& check, std::size_t width);
// How an erroneous row is announced after the last field message.
inline constexpr unsigned kRowErrorToneHz = 220;
inline constexpr unsigned kRowErrorToneMs = 1220;
inline constexpr unsigned kFieldMessageWaitMs = 1;

}  // namespace runner
