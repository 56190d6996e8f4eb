/*
 * Turns the text fields of a table row into bit masks, numbers and motor commands. Each DecodeRow
 * overload starts from a default result and sets a bit just where its field reads exactly "1", so
 * other text leaves that output off. The small templates in the unnamed namespace serve the row
 * types alike, differing by the field they start at. InputsMatch later compares the decoded
 * condition with an input byte, and nothing here keeps state between calls.
 */
#include "runner/rowdecode.h"

#include <cmath>

namespace runner {

using tables::GeneralField;
using tables::MeasurementField;
using tables::Nth;
using tables::TrafficLightField;

namespace {

template <typename Row, typename Field>
bool IsOne(const Row& row, Field field) {
    return row.Text(field) == "1";
}

// Reads `count` consecutive fields from `first`; `count` must not exceed 8, as `bit` is a single
// byte. "1" sets both masks, "0" just CareMask, and other text neither. Fields "1", "", "0" give
// InputMask 1 and CareMask 5.
template <typename Row, typename Field>
InputCondition DecodeInputs(const Row& row, Field first, int count) {
    InputCondition condition;
    for (int k = 1; k <= count; ++k) {
        const std::string_view text = row.Text(Nth(first, k));
        const auto bit = static_cast<std::uint8_t>(1u << (k - 1));
        if (!text.empty()) condition.Present = true;
        if (text == "1") condition.InputMask = static_cast<std::uint16_t>(condition.InputMask | bit);
        if (text == "1" || text == "0") condition.CareMask = static_cast<std::uint8_t>(condition.CareMask | bit);
    }
    return condition;
}

MotorCommand DecodeMotor(std::string_view text) {
    if (text == "1L" || text == "1l") return MotorCommand::StepL;
    if (text == "1D" || text == "1d") return MotorCommand::StepD;
    return MotorCommand::Idle;
}

template <typename Row, typename Field>
std::optional<std::uint16_t> DecodeAnalogOutput(const Row& row, Field enable, Field volts) {
    // No value differs from 0: an enabled output of 0 V still yields a value, a disabled one none.
    if (!IsOne(row, enable)) return std::nullopt;
    return AnalogValue(row.Value(volts));
}

}  // namespace

bool InputsMatch(const InputCondition& condition, std::uint8_t inputs) {
    // XOR marks the inputs that differ and CareMask drops the untested ones. With InputMask 1 and
    // CareMask 5, inputs 3 match, since only untested input 2 differs; inputs 5 fail on input 3.
    return condition.CareMask != 0 && ((inputs ^ condition.InputMask) & condition.CareMask) == 0;
}

DecodedGeneralRow DecodeRow(const tables::GeneralRow& row) {
    DecodedGeneralRow decoded;
    decoded.Seconds = row.Value(GeneralField::Cas);
    decoded.Inputs = DecodeInputs(row, GeneralField::V1, 8);
    decoded.AnalogWindow = IsOne(row, GeneralField::ADvh);
    decoded.LowerVolts = row.Value(GeneralField::Sp);
    decoded.UpperVolts = row.Value(GeneralField::Zg);
    for (int k = 1; k <= 3; ++k)
        decoded.Motors[static_cast<std::size_t>(k - 1)] = DecodeMotor(row.Text(Nth(GeneralField::M1, k)));
    // Relay 1 lands on bit 4 (0x10) and relay 4 on bit 7 (0x80); the low four bits stay 0.
    for (int k = 1; k <= 4; ++k)
        if (IsOne(row, Nth(GeneralField::R1, k)))
            decoded.RelayByte = static_cast<std::uint8_t>(decoded.RelayByte | 1u << (3 + k));
    for (int k = 1; k <= 12; ++k)
        if (IsOne(row, Nth(GeneralField::I1, k)))
            decoded.OutputWord = static_cast<std::uint16_t>(decoded.OutputWord | 1u << (k - 1));
    decoded.AnalogOutput = DecodeAnalogOutput(row, GeneralField::DAiz, GeneralField::Vred);
    return decoded;
}

DecodedTrafficLightRow DecodeRow(const tables::TrafficLightRow& row) {
    struct Lamp {
        TrafficLightField field;
        unsigned bit;
    };
    static constexpr Lamp kLamps[] = {
        {TrafficLightField::RD1, 0}, {TrafficLightField::RD2, 1}, {TrafficLightField::RU1, 4},
        {TrafficLightField::RU2, 5}, {TrafficLightField::ZE1, 8}, {TrafficLightField::ZE2, 9},
    };
    DecodedTrafficLightRow decoded;
    decoded.Seconds = row.Value(TrafficLightField::Cas);
    decoded.Inputs = DecodeInputs(row, TrafficLightField::V1, 4);
    for (const Lamp& lamp : kLamps)
        if (IsOne(row, lamp.field)) decoded.LightWord = static_cast<std::uint16_t>(decoded.LightWord | 1u << lamp.bit);
    return decoded;
}

DecodedMeasurementRow DecodeRow(const tables::MeasurementRow& row) {
    DecodedMeasurementRow decoded;
    decoded.Seconds = row.Value(MeasurementField::Cas);
    decoded.Inputs = DecodeInputs(row, MeasurementField::V1, 2);
    if (IsOne(row, MeasurementField::R1)) decoded.RelayByte |= 0x10;
    if (IsOne(row, MeasurementField::R2)) decoded.RelayByte |= 0x20;
    decoded.AnalogOutput = DecodeAnalogOutput(row, MeasurementField::DAiz, MeasurementField::Vrednost);
    return decoded;
}

std::uint16_t AnalogValue(double volts) {
    // 5 V gives 106.25, cut to 106, and 12 V gives 255.
    const double value = std::trunc(volts * 255 / 12);
    // A negative voltage writes 0 V. Taken as an unsigned number it would wrap to a large
    // value, which the driver writes as full scale: 12 V where the table asked for less.
    if (!(value > 0)) return 0;
    // The cap comes before the cast because converting a double beyond the target's range is
    // undefined.
    return value >= 65535 ? std::uint16_t{65535} : static_cast<std::uint16_t>(value);
}

bool PhaseElapsed(std::uint32_t ticks, double seconds) {
    // ticks / 18.2 > seconds, in integers times ten: both sides are exact in a double.
    return static_cast<double>(ticks) * 10 > seconds * 182;
}

bool IsEndRow(std::string_view comment) { return comment.starts_with("KONEC") || comment.starts_with("konec"); }

bool IsSubroutineEnd(std::string_view comment) {
    return comment.starts_with("#KONEC") || comment.starts_with("#konec");
}

// Also true for "#KONEC", so a caller must test IsSubroutineEnd first to tell a return from a
// call, as ReadNextRow does.
bool IsCall(std::string_view comment) { return comment.starts_with('#'); }

}  // namespace runner
