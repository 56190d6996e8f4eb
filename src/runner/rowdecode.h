#pragma once
// What a row tells the card, decoded from its fields; no I/O, so that the runners and
// the table checker share it.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tables/rowrecord.h"

namespace runner {

struct InputCondition {
    std::uint16_t InputMask = 0;  // bit k-1: input k must be on
    std::uint8_t CareMask = 0;    // bit k-1: input k is tested
    // The input fields, joined, are not empty. Without the checks (measurement rows) a
    // field such as "x" makes a condition that tests nothing and so never holds.
    bool Present = false;
};

// True when at least one input is tested and every tested input has its level.
bool InputsMatch(const InputCondition& condition, std::uint8_t inputs);

enum class MotorCommand : std::uint8_t { Idle, StepL, StepD };

struct DecodedGeneralRow {
    double Seconds = 0;  // the timed phase runs only when above 0
    InputCondition Inputs;
    bool AnalogWindow = false;  // ADvh "1": the A/D reading must lie in [LowerVolts, UpperVolts]
    double LowerVolts = 0;
    double UpperVolts = 0;
    std::array<MotorCommand, 3> Motors{};
    std::uint8_t RelayByte = 0;    // relay k on bit 3+k
    std::uint16_t OutputWord = 0;  // output k on bit k-1
    std::optional<std::uint16_t> AnalogOutput;  // DAiz "1": the D/A value
};

struct DecodedTrafficLightRow {
    double Seconds = 0;
    InputCondition Inputs;
    // Red of lights 1 and 2 on bits 0 and 1, yellow on 4 and 5, green on 8 and 9.
    std::uint16_t LightWord = 0;
};

struct DecodedMeasurementRow {
    double Seconds = 0;
    InputCondition Inputs;
    std::uint8_t RelayByte = 0;  // relays 1 and 2 on bits 4 and 5
    std::optional<std::uint16_t> AnalogOutput;
};

DecodedGeneralRow DecodeRow(const tables::GeneralRow& row);
DecodedTrafficLightRow DecodeRow(const tables::TrafficLightRow& row);
DecodedMeasurementRow DecodeRow(const tables::MeasurementRow& row);

// The D/A value for a voltage: trunc(volts * 255 / 12), 0 for a negative voltage, and
// at most 65535 (which the driver writes as full scale).
std::uint16_t AnalogValue(double volts);

// A timed phase of `seconds` is over once ticks / 18.2 exceeds it, compared exactly:
// 5.0 s ends at tick 92, not at 91.
bool PhaseElapsed(std::uint32_t ticks, double seconds);

// Control words of KOMENTAR, matched with their case.
bool IsEndRow(std::string_view comment);          // "KONEC..." or "konec..."
bool IsSubroutineEnd(std::string_view comment);   // "#KONEC..." or "#konec..."
bool IsCall(std::string_view comment);            // "#...": a call, or a subroutine's label

}  // namespace runner
