// Any record bytes of any kind are checked and decoded without reading past a field,
// and after the checks every input and single-character field holds what a run expects.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runner/rowcheck.h"
#include "runner/rowdecode.h"

using namespace tables;
using namespace runner;

namespace {

template <typename Row>
Row RowFrom(const std::uint8_t* data, std::size_t size) {
    Row row;
    // The smaller size bounds the copy on both sides: a long input is cut at the record's end, a
    // short one fills only the row's start.
    std::memcpy(row.bytes.data(), data, std::min(size, row.bytes.size()));
    return row;
}

// Relies on the fields following one another from `first`, with Nth counting from 1. Empty text
// passes as well as 0 and 1.
template <typename Row, typename Field>
void ExpectInputsChecked(const Row& row, Field first, int count) {
    for (int k = 1; k <= count; ++k) {
        const auto text = row.Text(Nth(first, k));
        if (text != "" && text != "0" && text != "1") std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte only picks the kind, so 7 gives 1, a traffic light row; the record starts at
    // the next byte.
    const std::uint8_t kind = data[0] % 3;
    ++data;
    --size;
    if (kind == 0) {
        auto row = RowFrom<GeneralRow>(data, size);
        // Corrects the row in place, which is why the second call must find nothing left to
        // report.
        CheckGeneralRow(row);
        if (CheckGeneralRow(row).HasError()) std::abort();  // a corrected row is correct
        ExpectInputsChecked(row, GeneralField::V1, 8);
        for (int k = 1; k <= 3; ++k)
            if (row.Text(Nth(GeneralField::M1, k)).size() > 2) std::abort();
        const DecodedGeneralRow decoded = DecodeRow(row);
        // Relays may use only the high four bits, outputs only the low twelve.
        if ((decoded.RelayByte & 0x0F) != 0 || (decoded.OutputWord & 0xF000) != 0) std::abort();
        if (decoded.Inputs.CareMask != 0 && !decoded.Inputs.Present) std::abort();
    } else if (kind == 1) {
        auto row = RowFrom<TrafficLightRow>(data, size);
        CheckTrafficLightRow(row);
        ExpectInputsChecked(row, TrafficLightField::V1, 4);
        // 0x0333 leaves bits 0, 1, 4, 5, 8 and 9 for the lights.
        if ((DecodeRow(row).LightWord & ~0x0333) != 0) std::abort();
    } else {
        // Decoded straight from the raw bytes with no check before it, so bits 4 and 5 must be the
        // only relay bits whatever the fields hold.
        const auto row = RowFrom<MeasurementRow>(data, size);
        const DecodedMeasurementRow decoded = DecodeRow(row);
        if ((decoded.RelayByte & ~0x30) != 0) std::abort();
    }
    return 0;
}
