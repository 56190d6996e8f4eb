/*
 * Runs an AVR firmware image in simavr and exchanges serial bytes, pin levels and PWM values with
 * it in simulated time. Load builds the simulated chip, hooks its IRQs and sets the idle input
 * levels before an instruction runs. RunUntil then advances it, handing over the bytes that Send
 * queued; callbacks fire from inside that run and collect output, flow control and pin changes in
 * Impl. Input levels are gathered in `external` by Drive and reach simavr through ApplyExternal.
 */
#include "boardsim/simboard.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

extern "C" {
#include <avr_adc.h>
#include <avr_ioport.h>
#include <avr_timer.h>
#include <avr_uart.h>
#include <sim_avr.h>
#include <sim_elf.h>
#include <sim_irq.h>

#include "pinmap.h"
}

namespace boardsim {
namespace {

constexpr std::uint32_t kFrequency = 16'000'000;
constexpr int kAnalogMillivolts = 5000;     // the pin's full scale, AVcc
constexpr double kCardFullScaleVolts = 12;  // the card's A/D range, divided down to the pin's
// Indexed by AVR port number. There is no port I, so index 7 is H and index 8 is J.
constexpr char kPortNames[AVR_PORTS + 1] = "ABCDEFGHJKL";

// These values index both `logged` and the names in Log, so their order must match kNames.
enum Logged { kPortRegister, kDirection, kPwm };

}  // namespace

struct SimBoard::Impl {
    using Handler = void (*)(Impl&, int port, std::uint32_t);
    struct Watch {
        Impl* impl;
        Handler handler;
        int port;
    };
    struct External {
        unsigned mask = 0, value = 0;
    };

    avr_t* avr = nullptr;
    const pin_map* map = nullptr;
    std::FILE* pinLog = nullptr;
    bool uartRoom = true;
    std::deque<char> toBoard;
    std::string fromBoard;
    std::deque<Watch> watches;  // stable addresses for the IRQ callbacks
    std::array<External, AVR_PORTS> external{};
    int logged[3][AVR_PORTS] = {};  // as last logged; all 0 at reset
    std::uint8_t pwm = 0;

    avr_irq_t* Irq(std::uint32_t ioctl, int index) { return avr_io_getirq(avr, ioctl, index); }

    // The lambda captures nothing, as simavr takes a plain C function pointer; it finds its way
    // back through the Watch, which must live as long as the IRQ can fire.
    void Notify(avr_irq_t* irq, Handler handler, int port = 0) {
        watches.push_back(Watch{this, handler, port});
        avr_irq_register_notify(
            irq, [](avr_irq_t*, std::uint32_t value, void* param) {
                auto* watch = static_cast<Watch*>(param);
                watch->handler(*watch->impl, watch->port, value);
            },
            &watches.back());
    }

    // 16 cycles make a microsecond, so 24,000 cycles give 1,500; a part of a microsecond is
    // dropped.
    std::uint64_t Micros() const { return avr->cycle / (kFrequency / 1'000'000); }

    void Connect() {
        std::uint32_t flags = 0;
        avr_ioctl(avr, AVR_IOCTL_UART_GET_FLAGS('0'), &flags);
        // Without STDIO simavr no longer prints the serial output itself, and without POLL_SLEEP
        // it does not put the host to sleep when the firmware polls the UART.
        flags &= ~(AVR_UART_FLAG_STDIO | AVR_UART_FLAG_POLL_SLEEP);
        avr_ioctl(avr, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);
        Notify(Irq(AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT),
               [](Impl& impl, int, std::uint32_t value) { impl.fromBoard.push_back(static_cast<char>(value)); });
        Notify(Irq(AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUT_XON), [](Impl& impl, int, std::uint32_t) { impl.uartRoom = true; });
        Notify(Irq(AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUT_XOFF), [](Impl& impl, int, std::uint32_t) { impl.uartRoom = false; });
        Notify(Irq(AVR_IOCTL_TIMER_GETIRQ('2'), TIMER_IRQ_OUT_PWM1), [](Impl& impl, int, std::uint32_t value) {
            // Kept before Log is called, because Log returns early when there is no pin log.
            impl.pwm = static_cast<std::uint8_t>(value);
            impl.Log(kPwm, 0, value);
        });
        for (int a = 0; a < AVR_PORTS; ++a) {
            const std::uint32_t ioctl = AVR_IOCTL_IOPORT_GETIRQ(kPortNames[a]);
            Notify(Irq(ioctl, IOPORT_IRQ_REG_PORT), [](Impl& impl, int port, std::uint32_t value) { impl.Log(kPortRegister, port, value); }, a);
            Notify(Irq(ioctl, IOPORT_IRQ_DIRECTION_ALL), [](Impl& impl, int port, std::uint32_t value) { impl.Log(kDirection, port, value); }, a);
        }
    }

    void Log(Logged what, int port, std::uint32_t value) {
        auto& last = logged[what][port];
        // Only the low 8 bits count, and a write that repeats the last logged value adds no line.
        // As `logged` starts at 0, a first write of 0 is silent too.
        if (!pinLog || last == static_cast<int>(value & 0xFF)) return;
        last = static_cast<int>(value & 0xFF);
        // Split by 1000 into milliseconds and a three-digit rest: 1234567 us prints as 1234.567.
        const auto micros = static_cast<unsigned long long>(Micros());
        static const char* const kNames[] = {"PORT", "DDR", "PWM"};
        if (what == kPwm)
            std::fprintf(pinLog, "%llu.%03llu PWM 0x%02X\n", micros / 1000, micros % 1000, value & 0xFF);
        else
            std::fprintf(pinLog, "%llu.%03llu %s%c 0x%02X\n", micros / 1000, micros % 1000, kNames[what], kPortNames[port],
                         value & 0xFF);
        std::fflush(pinLog);
    }

    void DriveLines(const port_map& port, std::uint8_t bits) {
        if (port.kind != PORT_LINES) return;
        for (int b = 0; b < 8; ++b) {
            const line_map& line = port.lines[b];
            if (line.kind == LINE_NONE || line.kind == LINE_OUTPUT) continue;
            // The two booleans differ when exactly one is true: bit 1 on an inverted line drives
            // the pin low, bit 0 drives it high.
            const bool high = (((bits >> b) & 1) != 0) != (line.inverted != 0);
            Drive(line.pin, high);
        }
        ApplyExternal();
    }

    // Only records the level. simavr learns of it at the next ApplyExternal, which sends the
    // recorded pins of all ports.
    void Drive(std::uint8_t pin, bool high) {
        auto& ext = external[AVR_PIN_PORT(pin)];
        const unsigned bit = 1u << AVR_PIN_BIT(pin);
        ext.mask |= bit;
        ext.value = high ? (ext.value | bit) : (ext.value & ~bit);
    }

    void ApplyExternal() {
        for (int a = 0; a < AVR_PORTS; ++a) {
            if (!external[a].mask) continue;
            avr_ioport_external_t set{};
            set.name = static_cast<unsigned char>(kPortNames[a]) & 0x7Fu;
            set.mask = external[a].mask & 0xFFu;
            set.value = external[a].value & 0xFFu;
            avr_ioctl(avr, AVR_IOCTL_IOPORT_SET_EXTERNAL(kPortNames[a]), &set);
            // The levels reach the PIN register at once, not only at the firmware's next write.
            for (int b = 0; b < 8; ++b)
                if (external[a].mask & (1u << b))
                    avr_raise_irq(Irq(AVR_IOCTL_IOPORT_GETIRQ(kPortNames[a]), b), (external[a].value >> b) & 1);
        }
    }
};

SimBoard::SimBoard(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SimBoard::~SimBoard() {
    if (!impl_->avr) return;
    // Terminate while `watches` still exists, since members go only after this body; free the
    // struct last, as the other pointers are read from it.
    avr_terminate(impl_->avr);
    std::free(impl_->avr->data);
    std::free(impl_->avr->flash);
    std::free(impl_->avr);
}

std::unique_ptr<SimBoard> SimBoard::Load(const std::string& elf, int variant, std::FILE* pinLog, std::string& error) {
    if (variant < 0 || variant >= VARIANT_COUNT) {
        error = "no such variant";
        return nullptr;
    }
    // simavr tells of what it loads on standard output, which is the pty's path's place.
    std::fflush(stdout);
    const int savedStdout = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    elf_firmware_t firmware{};
    const int loaded = elf_read_firmware(elf.c_str(), &firmware);
    // Flush while the redirection holds, or text still in the buffer would come out on the real
    // output.
    std::fflush(stdout);
    ::dup2(savedStdout, STDOUT_FILENO);
    ::close(savedStdout);
    ::close(null);
    if (loaded != 0) {
        error = "cannot read the firmware " + elf;
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->avr = avr_make_mcu_by_name("atmega2560");
    if (!impl->avr || avr_init(impl->avr) != 0) {
        error = "simavr has no atmega2560";
        return nullptr;
    }
    avr_load_firmware(impl->avr, &firmware);
    // Loaded, the ELF's sections are the simulator's copies; these are ours to free.
    std::free(firmware.flash);
    std::free(firmware.eeprom);
    std::free(firmware.fuse);
    std::free(firmware.lockbits);
    for (std::uint32_t i = 0; i < firmware.symbolcount; ++i) std::free(firmware.symbol[i]);
    std::free(firmware.symbol);
    // Set after avr_load_firmware, which can take frequency and voltages from the ELF; the values
    // here win. Voltages are in millivolts.
    impl->avr->frequency = kFrequency;
    impl->avr->vcc = impl->avr->avcc = impl->avr->aref = kAnalogMillivolts;
    impl->avr->log = LOG_NONE;
    impl->map = &board_pin_maps[variant];
    impl->pinLog = pinLog;
    // Comes after avr_init, as it looks up the IRQs that the chip's modules create there.
    impl->Connect();
    auto board = std::unique_ptr<SimBoard>(new SimBoard(std::move(impl)));
    // The strap and the idle outside world, before the firmware looks at them.
    board->impl_->Drive(VARIANT_STRAP_PIN, variant == VARIANT_DIRECT);
    // When the port is wired as lines, this also sends the strap level, which Drive above only
    // recorded.
    board->SetInputs(0);
    board->SetVolts(0);
    return board;
}

// The target is absolute, so a time already reached returns true at once. Time advances in whole
// slices, so the run can end a little past the target.
bool SimBoard::RunUntil(std::uint64_t micros) {
    Impl& impl = *impl_;
    while (impl.Micros() < micros) {
        // The XOFF callback can clear uartRoom while a byte is being raised, so it is tested again
        // for each one; the rest wait for a later slice.
        while (impl.uartRoom && !impl.toBoard.empty()) {
            const auto byte = static_cast<std::uint8_t>(impl.toBoard.front());
            impl.toBoard.pop_front();
            avr_raise_irq(impl.Irq(AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_INPUT), byte);
        }
        // 160 cycles a slice; queued bytes are offered to the UART only between slices.
        const avr_cycle_count_t sliceEnd = impl.avr->cycle + kFrequency / 100000;  // 10 us
        while (impl.avr->cycle < sliceEnd) {
            const int state = avr_run(impl.avr);
            if (state == cpu_Done || state == cpu_Crashed) return false;
        }
    }
    return true;
}

std::uint64_t SimBoard::Micros() const { return impl_->Micros(); }

void SimBoard::Send(std::string_view bytes) { impl_->toBoard.insert(impl_->toBoard.end(), bytes.begin(), bytes.end()); }

std::string SimBoard::TakeSent() { return std::exchange(impl_->fromBoard, {}); }

bool SimBoard::SendQueued() const { return !impl_->toBoard.empty(); }

// The card's inputs are port C of its second 8255, its A/D port A.
void SimBoard::SetInputs(std::uint8_t inputs) { impl_->DriveLines(impl_->map->ports[1][2], inputs); }

// The map decides the form: an analog port gets millivolts on its ADC channel, so 6 V of 12
// becomes 2500; a port of lines gets an 8-bit code, so 6 V gives 127.5, rounded to 128 (0x80).
void SimBoard::SetVolts(double volts) {
    const port_map& port = impl_->map->ports[1][0];
    if (port.kind == PORT_ANALOG) {
        const long millivolts = std::lround(std::clamp(volts, 0.0, kCardFullScaleVolts) / kCardFullScaleVolts * kAnalogMillivolts);
        avr_raise_irq(impl_->Irq(AVR_IOCTL_ADC_GETIRQ, ADC_IRQ_ADC0 + port.channel), static_cast<std::uint32_t>(millivolts));
    } else {
        // Clamped before the cast, as converting an out-of-range double to an integer is
        // undefined.
        const double byte = std::clamp(std::round(volts / kCardFullScaleVolts * 255), 0.0, 255.0);
        impl_->DriveLines(port, static_cast<std::uint8_t>(byte));
    }
}

PortState SimBoard::Port(int avrPort) const {
    avr_ioport_state_t state{};
    avr_ioctl(impl_->avr, AVR_IOCTL_IOPORT_GETSTATE(kPortNames[avrPort]), &state);
    return {static_cast<std::uint8_t>(state.port), static_cast<std::uint8_t>(state.ddr), static_cast<std::uint8_t>(state.pin)};
}

std::uint8_t SimBoard::PwmDuty() const { return impl_->pwm; }

}  // namespace boardsim
