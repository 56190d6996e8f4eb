/*
 * Computes the A/D input voltage from the time asked for, with no stepping between reads. A wave
 * depends only on the time since its start; a lag keeps an anchor, a time and voltage from which
 * its curve runs, and moves it whenever the D/A changes. Wirings are clamped first and then turned
 * into sources.
 */
#include "cardsim/sources.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cardsim {
namespace {

// Milliseconds from `from` to `to`; host time only moves on, but a source fitted by hand
// may be read with an earlier time, which counts as no time at all.
double ElapsedMs(std::uint32_t from, std::uint32_t to) {
    // Unsigned subtraction survives a wrap of the millisecond counter: from 0xFFFFFF00 to 0x100 is
    // 512 ms. The signed view turns an earlier time negative.
    const auto elapsed = static_cast<std::int32_t>(to - from);
    return elapsed > 0 ? elapsed : 0.0;
}

double Clamped(double value, double low, double high) {
    if (!(value >= low)) return low;  // also NaN
    return std::min(value, high);
}

}  // namespace

LagVoltage::LagVoltage(double seconds, std::uint32_t startMs, double startVolts, double dacVolts)
    : seconds_(Clamped(seconds, kMinLagSeconds, kMaxLagSeconds)),
      anchorMs_(startMs),
      anchorVolts_(startVolts),
      dacVolts_(dacVolts) {}

// With a 1 s constant, an anchor at 0 V and the D/A at 12 V, 1000 ms leaves a decay of 0.368 and
// so gives about 7.6 V.
double LagVoltage::At(std::uint32_t ms) const {
    const double decay = std::exp(-ElapsedMs(anchorMs_, ms) / (seconds_ * 1000.0));
    return dacVolts_ + (anchorVolts_ - dacVolts_) * decay;
}

double LagVoltage::Volts(std::uint32_t ms, double dacVolts) {
    // Without word of a change (a source used on its own) the change counts from now.
    if (dacVolts != dacVolts_) DacChanged(ms, dacVolts);
    return At(ms);
}

void LagVoltage::DacChanged(std::uint32_t ms, double dacVolts) {
    // Must come first: At still needs the old anchor time and D/A voltage to find where the curve
    // stands now. Updating either earlier would make the output jump.
    anchorVolts_ = At(ms);
    anchorMs_ = ms;
    dacVolts_ = dacVolts;
}

WaveVoltage::WaveVoltage(WaveShape shape, double periodSeconds, std::uint32_t startMs, double low,
                         double high)
    : shape_(shape),
      periodMs_(Clamped(periodSeconds, kMinPeriodSeconds, kMaxPeriodSeconds) * 1000.0),
      startMs_(startMs),
      low_(low),
      high_(high) {}

double WaveVoltage::Volts(std::uint32_t ms, double) {
    const double cycles = ElapsedMs(startMs_, ms) / periodMs_;
    const double phase = cycles - std::floor(cycles);
    // Both shapes rise from 0 to 1 at half a period and fall back. At an eighth of a period the
    // sine is at 0.146 and the triangle at 0.25, or about 1.8 V and 3 V on a 0 to 12 V wave.
    const double rise = shape_ == WaveShape::Sine ? (1.0 - std::cos(2.0 * std::numbers::pi * phase)) / 2.0
                                                  : 1.0 - std::abs(1.0 - 2.0 * phase);
    return low_ + (high_ - low_) * rise;
}

AnalogWiring ClampedWiring(AnalogWiring wiring) {
    wiring.volts = Clamped(wiring.volts, 0.0, kMaxVolts);
    wiring.lagSeconds = Clamped(wiring.lagSeconds, kMinLagSeconds, kMaxLagSeconds);
    wiring.periodSeconds = Clamped(wiring.periodSeconds, kMinPeriodSeconds, kMaxPeriodSeconds);
    return wiring;
}

// The lag and the waves clamp their own times, but manual volts are used as given, so pass the
// wiring through ClampedWiring first.
std::unique_ptr<VoltageSource> MakeVoltageSource(const AnalogWiring& wiring, std::uint32_t nowMs,
                                                 double presentVolts, double dacVolts) {
    using Source = AnalogWiring::Source;
    switch (wiring.source) {
    case Source::Manual: return std::make_unique<ManualVoltage>(wiring.volts);
    case Source::Dac: return std::make_unique<DacVoltage>();
    case Source::Lag: return std::make_unique<LagVoltage>(wiring.lagSeconds, nowMs, presentVolts, dacVolts);
    case Source::Sine: return std::make_unique<WaveVoltage>(WaveShape::Sine, wiring.periodSeconds, nowMs);
    case Source::Triangle:
        return std::make_unique<WaveVoltage>(WaveShape::Triangle, wiring.periodSeconds, nowMs);
    case Source::Other: break;
    }
    return nullptr;
}

}  // namespace cardsim
