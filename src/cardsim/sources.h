#pragma once
// Voltage sources for the simulated A/D input beyond a hand-set voltage: the D/A output
// wired straight back, the D/A through a first-order lag (a plant with a step response),
// and periodic waves.
#include <cstdint>
#include <memory>

#include "cardsim/simulatedcard.h"

namespace cardsim {

inline constexpr double kMinLagSeconds = 0.1, kMaxLagSeconds = 10.0;
inline constexpr double kMinPeriodSeconds = 0.5, kMaxPeriodSeconds = 600.0;
inline constexpr double kMaxVolts = 12.0;

// The D/A output, wired to the A/D input.
class DacVoltage final : public VoltageSource {
public:
    double Volts(std::uint32_t, double dacVolts) override { return dacVolts; }
};

// The D/A output through a first-order lag with time constant `seconds`: between changes
// of the D/A the output moves exactly along v = dac + (v0 - dac) exp(-t / tau).
class LagVoltage final : public VoltageSource {
public:
    // At `startMs` the output is `startVolts` and the D/A puts out `dacVolts`.
    LagVoltage(double seconds, std::uint32_t startMs, double startVolts, double dacVolts);
    double Volts(std::uint32_t ms, double dacVolts) override;
    void DacChanged(std::uint32_t ms, double dacVolts) override;

private:
    double At(std::uint32_t ms) const;

    double seconds_;
    std::uint32_t anchorMs_;
    double anchorVolts_;
    double dacVolts_;
};

enum class WaveShape : std::uint8_t { Sine, Triangle };

// A periodic wave between `low` and `high` volts that starts at `low` at `startMs` and
// reaches `high` half a period later.
class WaveVoltage final : public VoltageSource {
public:
    WaveVoltage(WaveShape shape, double periodSeconds, std::uint32_t startMs, double low = 0.0,
                double high = kMaxVolts);
    double Volts(std::uint32_t ms, double dacVolts) override;

private:
    WaveShape shape_;
    double periodMs_;
    std::uint32_t startMs_;
    double low_, high_;
};

// The wiring with its volts and times brought into range (NaN to the lower end).
AnalogWiring ClampedWiring(AnalogWiring wiring);
// The source a wiring names, fitted at `nowMs`; a lag starts from `presentVolts`, what
// the A/D saw until now. Nullptr for `Other`.
std::unique_ptr<VoltageSource> MakeVoltageSource(const AnalogWiring& wiring, std::uint32_t nowMs,
                                                 double presentVolts, double dacVolts);

}  // namespace cardsim
