/*
 * Routes port accesses to two 8255s and derives outputs, relays, coils and the D/A level from the
 * pins those chips drive, so there is no second copy to keep in step. A read of chip 2's port A
 * samples the voltage source at the host's present time, and a changed D/A byte is reported to
 * that source. source_ is never null: SetVoltageSource refuses null, and SetAnalogWiring turns
 * Other away before building. Both bus directions end in Record, even for a port on neither chip.
 */
#include "cardsim/simulatedcard.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "cardsim/sources.h"
#include "platform/cardports.h"
#include "platform/host.h"

namespace cardsim {
namespace {

using Port = Ppi8255::Port;

using platform::kCardChip1, platform::kCardChip2;
constexpr double kFullScaleVolts = 12.0;

// Keeps the low bits as the register number, which needs kCardChipPorts to be a power of two:
// 0x252 gives 2, port C.
Port RegisterOf(std::uint16_t port) { return static_cast<Port>(port & (platform::kCardChipPorts - 1u)); }
bool OnChip(std::uint16_t port, std::uint16_t base) { return platform::CardChipOf(port) == base; }

}  // namespace

std::uint8_t VoltsToByte(double volts) {
    if (!(volts > 0)) return 0;  // also NaN
    if (volts >= kFullScaleVolts) return 255;
    // 6 V gives 127.5 and rounds up to 128, which DacVolts would turn back into about 6.02 V.
    return static_cast<std::uint8_t>(std::lround(volts / kFullScaleVolts * 255.0));
}

std::string FormatTraceLine(const PortAccess& access) {
    char line[48];
    std::snprintf(line, sizeof line, "%u,%s,0x%03X,0x%02X", static_cast<unsigned>(access.ms),
                  access.direction == PortAccess::Direction::In ? "in" : "out",
                  static_cast<unsigned>(access.port), static_cast<unsigned>(access.value));
    return line;
}

SimulatedCard::SimulatedCard(Tracing tracing)
    : tracing_(tracing), source_(std::make_unique<ManualVoltage>(0.0)) {}

void SimulatedCard::SetAnalogVolts(double volts) {
    AnalogWiring wiring = wiring_;
    wiring.source = AnalogWiring::Source::Manual;
    wiring.volts = volts;
    SetAnalogWiring(wiring);
}

void SimulatedCard::SetVoltageSource(std::unique_ptr<VoltageSource> source) {
    if (!source) return;
    source_ = std::move(source);
    // With Other here the stored wiring differs from any that SetAnalogWiring can fit, so the next
    // one set there replaces this source.
    wiring_.source = AnalogWiring::Source::Other;
}

void SimulatedCard::SetAnalogWiring(const AnalogWiring& wiring) {
    const AnalogWiring fitted = ClampedWiring(wiring);
    // Compared after clamping, so asking twice for a lag of 50 s is one change: both become 10 s.
    if (fitted.source == AnalogWiring::Source::Other || fitted == wiring_) return;
    const std::uint32_t now = platform::TheHost().NowMs();
    // AnalogVolts() still asks the old source, as the arguments are evaluated before the
    // assignment; a lag thus starts from the present voltage without a jump.
    source_ = MakeVoltageSource(fitted, now, AnalogVolts(), DacVolts());
    wiring_ = fitted;
}

double SimulatedCard::AnalogVolts() const {
    return source_->Volts(platform::TheHost().NowMs(), DacVolts());
}

std::uint8_t SimulatedCard::Convert() const { return VoltsToByte(AnalogVolts()); }

std::uint8_t SimulatedCard::In(std::uint16_t port) {
    // An empty part of the ISA bus reads as all ones.
    std::uint8_t value = 0xFF;
    if (OnChip(port, kCardChip1)) {
        // PPI 1's pins only go out to the output drivers; nothing drives them back.
        value = chip1_.Read(RegisterOf(port), Ppi8255::Pins{});
    } else if (OnChip(port, kCardChip2)) {
        Ppi8255::Pins pins;
        // Only a read of port A runs the source; reading the switches or the D/A latch leaves it
        // alone.
        pins.a = RegisterOf(port) == Port::A ? Convert() : 0xFF;
        pins.c = inputs_;
        value = chip2_.Read(RegisterOf(port), pins);
    }
    Record(PortAccess::Direction::In, port, value);
    return value;
}

void SimulatedCard::Out(std::uint16_t port, std::uint8_t value) {
    if (OnChip(port, kCardChip1)) {
        chip1_.Write(RegisterOf(port), value);
    } else if (OnChip(port, kCardChip2)) {
        // A mode word clears the D/A latch too, so compare rather than watch port B.
        const std::uint8_t dacBefore = DacByte();
        chip2_.Write(RegisterOf(port), value);
        // Told after the write, so DacVolts() is already the new level; writing the same byte
        // again sends no notice.
        if (DacByte() != dacBefore) source_->DacChanged(platform::TheHost().NowMs(), DacVolts());
    }
    Record(PortAccess::Direction::Out, port, value);
}

std::uint8_t SimulatedCard::OutputLatch(std::uint16_t port) const {
    if (OnChip(port, kCardChip1)) return chip1_.Driven(RegisterOf(port));
    if (OnChip(port, kCardChip2)) return chip2_.Driven(RegisterOf(port));
    return 0;
}

std::uint16_t SimulatedCard::Outputs() const {
    return static_cast<std::uint16_t>(chip1_.Driven(Port::A) |
                                      ((chip1_.Driven(Port::B) & 0x0F) << 8));
}

std::uint8_t SimulatedCard::Relays() const {
    return static_cast<std::uint8_t>(chip1_.Driven(Port::C) >> 4);
}

// Motors share pins with the outputs: motor 1 is outputs 1 to 4, motor 2 is 5 to 8, motor 3 is 9
// to 12.
std::uint8_t SimulatedCard::MotorCoils(int motor) const {
    switch (motor) {
    case 1: return chip1_.Driven(Port::A) & 0x0F;
    case 2: return static_cast<std::uint8_t>(chip1_.Driven(Port::A) >> 4);
    case 3: return chip1_.Driven(Port::B) & 0x0F;
    default: return 0;
    }
}

std::uint8_t SimulatedCard::DacByte() const { return chip2_.Driven(Port::B); }

double SimulatedCard::DacVolts() const { return DacByte() / 255.0 * kFullScaleVolts; }

void SimulatedCard::Record(PortAccess::Direction direction, std::uint16_t port,
                           std::uint8_t value) {
    if (tracing_ == Tracing::Off) return;
    trace_.push_back({platform::TheHost().NowMs(), direction, port, value});
}

// The qualifier is needed: inside the class the member's name hides the free function.
std::string SimulatedCard::TraceCsv() const { return cardsim::TraceCsv(trace_); }

std::string SimulatedCard::WriteTraceCsv(const std::string& path) const { return cardsim::WriteTraceCsv(path, trace_); }

std::string TraceCsv(const std::vector<PortAccess>& trace) {
    std::string text;
    text.reserve(trace.size() * 20);
    for (const auto& access : trace) {
        text += FormatTraceLine(access);
        text += '\n';
    }
    return text;
}

std::string WriteTraceCsv(const std::string& path, const std::vector<PortAccess>& trace) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << TraceCsv(trace);
    out.close();
    // Tested after close(), which flushes, so a failed last write is caught as well as a failed
    // open.
    if (!out) return "cannot write " + path;
    return {};
}

}  // namespace cardsim
