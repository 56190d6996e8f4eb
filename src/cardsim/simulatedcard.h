#pragma once
// The interface card without hardware: two 8255s at 0x240-0x243 and 0x250-0x253, eight
// input switches, an A/D converter fed by a pluggable voltage source and a D/A converter.
// Every access is recorded with its time for checking a run byte by byte.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cardsim/ppi8255.h"
#include "platform/ports.h"

namespace cardsim {

// What the A/D converter's input sees.
class VoltageSource {
public:
    virtual ~VoltageSource() = default;
    // The input voltage at `ms`; `dacVolts` is what the D/A converter puts out then.
    virtual double Volts(std::uint32_t ms, double dacVolts) = 0;
    // The D/A output became `dacVolts` at `ms`. A source that follows the D/A with a delay
    // integrates from here, so how often the A/D is read never changes what it reads.
    virtual void DacChanged(std::uint32_t /*ms*/, double /*dacVolts*/) {}
};

// A voltage set by hand, held until changed.
class ManualVoltage final : public VoltageSource {
public:
    explicit ManualVoltage(double volts) : volts_(volts) {}
    double Volts(std::uint32_t, double) override { return volts_; }

private:
    double volts_;
};

// What the A/D input is wired to, as the card panel and the script choose it; sources.h
// builds the sources. `Other` is a source fitted directly with SetVoltageSource.
struct AnalogWiring {
    enum class Source : std::uint8_t { Manual, Dac, Lag, Sine, Triangle, Other };
    Source source = Source::Manual;
    double volts = 0;            // Manual
    double lagSeconds = 1;       // Lag: the time constant
    double periodSeconds = 10;   // Sine, Triangle

    bool operator==(const AnalogWiring&) const = default;
};

struct PortAccess {
    enum class Direction : std::uint8_t { In, Out };
    std::uint32_t ms = 0;  // host time of the access
    Direction direction = Direction::In;
    std::uint16_t port = 0;
    std::uint8_t value = 0;

    bool operator==(const PortAccess&) const = default;
};

// Whether accesses are recorded; a long interactive session may not want them kept.
enum class Tracing : std::uint8_t { On, Off };

class SimulatedCard final : public platform::PortBus {
public:
    explicit SimulatedCard(Tracing tracing = Tracing::On);

    std::uint8_t In(std::uint16_t port) override;
    void Out(std::uint16_t port, std::uint8_t value) override;

    // The outside world.
    void SetInputs(std::uint8_t switches) { inputs_ = switches; }  // bit k-1 = input k
    std::uint8_t Inputs() const { return inputs_; }
    void SetAnalogVolts(double volts);  // a ManualVoltage
    void SetVoltageSource(std::unique_ptr<VoltageSource> source);
    // Fits the source the wiring names (times clamped to their ranges); the same wiring
    // again keeps the running source, so a wave keeps its phase.
    void SetAnalogWiring(const AnalogWiring& wiring);
    const AnalogWiring& Wiring() const { return wiring_; }
    // What the A/D input sees now, without a port access and without a trace record.
    double AnalogVolts() const;

    // What the card's outputs show: bits of output pins, input bits as 0.
    std::uint8_t OutputLatch(std::uint16_t port) const;
    std::uint16_t Outputs() const;       // bit k-1 = output k, k = 1..12
    std::uint8_t Relays() const;         // bit k-1 = relay k energised, k = 1..4
    std::uint8_t MotorCoils(int motor) const;  // motor 1..3, coil bits 0-3
    std::uint8_t DacByte() const;
    double DacVolts() const;

    // Every access so far, oldest first.
    const std::vector<PortAccess>& Trace() const { return trace_; }
    void ClearTrace() { trace_.clear(); }
    // The trace as CSV lines "ms,in|out,0xPORT,0xVALUE" (see docs/cardtrace.md).
    std::string TraceCsv() const;
    // Error text, empty when the file was written.
    std::string WriteTraceCsv(const std::string& path) const;

private:
    void Record(PortAccess::Direction direction, std::uint16_t port, std::uint8_t value);
    std::uint8_t Convert() const;

    Tracing tracing_;
    Ppi8255 chip1_, chip2_;
    std::uint8_t inputs_ = 0;
    std::unique_ptr<VoltageSource> source_;
    AnalogWiring wiring_;
    std::vector<PortAccess> trace_;
};

// The A/D converter's byte for a voltage: 0-12 V over 0-255, rounded, clamped.
std::uint8_t VoltsToByte(double volts);
// One trace line without its line end.
std::string FormatTraceLine(const PortAccess& access);
// A trace as CSV lines, and written to a file (error text, empty when written).
std::string TraceCsv(const std::vector<PortAccess>& trace);
std::string WriteTraceCsv(const std::string& path, const std::vector<PortAccess>& trace);

}  // namespace cardsim
