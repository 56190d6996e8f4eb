// dronvik-boardsim: the USB board's firmware in simavr at real speed, its serial line on a
// pseudo-terminal, its pins logged and its buttons and A/D input played from a script
// (docs/board.md).
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

#include "inputscript.h"

namespace {

using boardsim::InputChange;

constexpr std::uint32_t kFrequency = 16'000'000;
constexpr int kAnalogMillivolts = 5000;   // the pin's full scale, AVcc
constexpr double kCardFullScaleVolts = 12;  // the card's A/D range, divided down to the pin's
constexpr char kPortNames[AVR_PORTS + 1] = "ABCDEFGHJKL";

const char kUsage[] =
    "usage: dronvik-boardsim [--variant card|direct] [--pins FILE] [--inputs FILE] FIRMWARE.elf\n";

struct Options {
    std::string firmware, pinsPath, inputsPath;
    int variant = VARIANT_DIRECT;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--pins" && hasValue) {
            options.pinsPath = argv[++i];
        } else if (arg == "--inputs" && hasValue) {
            options.inputsPath = argv[++i];
        } else if (arg == "--variant" && hasValue) {
            const std::string name = argv[++i];
            if (name != board_pin_maps[VARIANT_CARD].name && name != board_pin_maps[VARIANT_DIRECT].name) return false;
            options.variant = name == board_pin_maps[VARIANT_CARD].name ? VARIANT_CARD : VARIANT_DIRECT;
        } else if (options.firmware.empty() && !arg.starts_with("-")) {
            options.firmware = arg;
        } else {
            return false;
        }
    }
    return !options.firmware.empty();
}

std::uint64_t WallMicros() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

class BoardSim {
public:
    BoardSim(avr_t* avr, const pin_map& map, std::FILE* pinLog) : avr_(avr), map_(map), pinLog_(pinLog) {}

    // Ties the simulator's UART, ports and timer to us; `pty` is the master side.
    void Connect(int pty) {
        pty_ = pty;
        std::uint32_t flags = 0;
        avr_ioctl(avr_, AVR_IOCTL_UART_GET_FLAGS('0'), &flags);
        flags &= ~(AVR_UART_FLAG_STDIO | AVR_UART_FLAG_POLL_SLEEP);
        avr_ioctl(avr_, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);
        Notify(avr_io_getirq(avr_, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT),
               [](BoardSim& sim, std::uint32_t value) { sim.toHost_.push_back(static_cast<char>(value)); });
        Notify(avr_io_getirq(avr_, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUT_XON),
               [](BoardSim& sim, std::uint32_t) { sim.uartRoom_ = true; });
        Notify(avr_io_getirq(avr_, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUT_XOFF),
               [](BoardSim& sim, std::uint32_t) { sim.uartRoom_ = false; });
        if (pinLog_) WatchPins();
    }

    // The strap and the idle inputs, before the firmware looks at them.
    void SetVariantStrap(int variant) {
        external_[AVR_PIN_PORT(VARIANT_STRAP_PIN)].mask |= 1u << AVR_PIN_BIT(VARIANT_STRAP_PIN);
        if (variant == VARIANT_DIRECT) external_[AVR_PIN_PORT(VARIANT_STRAP_PIN)].value |= 1u << AVR_PIN_BIT(VARIANT_STRAP_PIN);
        SetInputs(0);
        SetVolts(0);
    }

    // The card's inputs are port C of its second 8255, its A/D port A.
    void SetInputs(std::uint8_t inputs) { DriveLines(map_.ports[1][2], inputs); }
    void SetVolts(double volts) {
        const port_map& port = map_.ports[1][0];
        if (port.kind == PORT_ANALOG) {
            const int millivolts = static_cast<int>(std::lround(volts / kCardFullScaleVolts * kAnalogMillivolts));
            avr_raise_irq(avr_io_getirq(avr_, AVR_IOCTL_ADC_GETIRQ, ADC_IRQ_ADC0 + port.channel),
                          static_cast<std::uint32_t>(millivolts));
        } else {
            const double byte = std::clamp(std::round(volts / kCardFullScaleVolts * 255), 0.0, 255.0);
            DriveLines(port, static_cast<std::uint8_t>(byte));
        }
    }

    // Runs until killed, `changes` at their times.
    [[noreturn]] void Run(const std::vector<InputChange>& changes) {
        const std::uint64_t start = WallMicros();
        std::size_t next = 0;
        for (;;) {
            const avr_cycle_count_t sliceEnd = avr_->cycle + kFrequency / 10000;  // 0.1 ms
            while (avr_->cycle < sliceEnd) {
                const int state = avr_run(avr_);
                if (state == cpu_Done || state == cpu_Crashed) {
                    std::fprintf(stderr, "dronvik-boardsim: the firmware stopped\n");
                    std::exit(1);
                }
            }
            const std::uint64_t simMicros = SimMicros();
            for (; next < changes.size() && changes[next].micros <= simMicros; ++next) {
                if (changes[next].inputs) SetInputs(*changes[next].inputs);
                if (changes[next].volts) SetVolts(*changes[next].volts);
            }
            Exchange(simMicros > WallMicros() - start ? static_cast<int>((simMicros - (WallMicros() - start)) / 1000) : 0);
        }
    }

private:
    using Handler = void (*)(BoardSim&, std::uint32_t);
    struct Watch {
        BoardSim* sim;
        Handler handler;
    };

    void Notify(avr_irq_t* irq, Handler handler) {
        watches_.push_back(Watch{this, handler});
        avr_irq_register_notify(
            irq, [](avr_irq_t*, std::uint32_t value, void* param) {
                auto* watch = static_cast<Watch*>(param);
                watch->handler(*watch->sim, value);
            },
            &watches_.back());
    }

    std::uint64_t SimMicros() const { return avr_->cycle / (kFrequency / 1'000'000); }

    void DriveLines(const port_map& port, std::uint8_t bits) {
        if (port.kind != PORT_LINES) return;
        for (int b = 0; b < 8; ++b) {
            const line_map& line = port.lines[b];
            if (line.kind == LINE_NONE || line.kind == LINE_OUTPUT) continue;
            auto& external = external_[AVR_PIN_PORT(line.pin)];
            const unsigned bit = 1u << AVR_PIN_BIT(line.pin);
            external.mask |= bit;
            const bool high = (((bits >> b) & 1) != 0) != (line.inverted != 0);
            external.value = high ? (external.value | bit) : (external.value & ~bit);
        }
        for (int a = 0; a < AVR_PORTS; ++a) {
            if (!external_[a].mask) continue;
            avr_ioport_external_t set{};
            set.name = static_cast<unsigned char>(kPortNames[a]) & 0x7Fu;
            set.mask = external_[a].mask & 0xFFu;
            set.value = external_[a].value & 0xFFu;
            avr_ioctl(avr_, AVR_IOCTL_IOPORT_SET_EXTERNAL(kPortNames[a]), &set);
            // The levels reach the PIN register at once, not only at the firmware's next write.
            for (int b = 0; b < 8; ++b)
                if (external_[a].mask & (1u << b))
                    avr_raise_irq(avr_io_getirq(avr_, AVR_IOCTL_IOPORT_GETIRQ(kPortNames[a]), b), (external_[a].value >> b) & 1);
        }
    }

    // Every PORT, DDR and PWM change with its simulated time.
    void WatchPins() {
        for (int a = 0; a < AVR_PORTS; ++a) {
            portIrqs_[a] = {this, a};
            avr_irq_register_notify(avr_io_getirq(avr_, AVR_IOCTL_IOPORT_GETIRQ(kPortNames[a]), IOPORT_IRQ_REG_PORT),
                                    [](avr_irq_t*, std::uint32_t value, void* param) {
                                        auto* port = static_cast<PortWatch*>(param);
                                        port->sim->LogChange("PORT", port->index, value);
                                    },
                                    &portIrqs_[a]);
            avr_irq_register_notify(avr_io_getirq(avr_, AVR_IOCTL_IOPORT_GETIRQ(kPortNames[a]), IOPORT_IRQ_DIRECTION_ALL),
                                    [](avr_irq_t*, std::uint32_t value, void* param) {
                                        auto* port = static_cast<PortWatch*>(param);
                                        port->sim->LogChange("DDR", port->index, value);
                                    },
                                    &portIrqs_[a]);
        }
        Notify(avr_io_getirq(avr_, AVR_IOCTL_TIMER_GETIRQ('2'), TIMER_IRQ_OUT_PWM1),
               [](BoardSim& sim, std::uint32_t value) { sim.LogChange("PWM", AVR_PORTS, value); });
    }

    void LogChange(const char* what, int index, std::uint32_t value) {
        auto& last = logged_[what[0] == 'P' && what[1] == 'O' ? 0 : what[0] == 'D' ? 1 : 2][index];
        if (last == static_cast<int>(value & 0xFF)) return;
        last = static_cast<int>(value & 0xFF);
        const std::uint64_t micros = SimMicros();
        if (index < AVR_PORTS)
            std::fprintf(pinLog_, "%llu.%03llu %s%c 0x%02X\n", static_cast<unsigned long long>(micros / 1000),
                         static_cast<unsigned long long>(micros % 1000), what, kPortNames[index], value & 0xFF);
        else
            std::fprintf(pinLog_, "%llu.%03llu %s 0x%02X\n", static_cast<unsigned long long>(micros / 1000),
                         static_cast<unsigned long long>(micros % 1000), what, value & 0xFF);
        std::fflush(pinLog_);
    }

    // Bytes both ways; waits up to `aheadMs` for the host when the simulation is ahead.
    void Exchange(int aheadMs) {
        while (uartRoom_ && !fromHost_.empty()) {
            const auto byte = static_cast<std::uint8_t>(fromHost_.front());
            fromHost_.pop_front();
            avr_raise_irq(avr_io_getirq(avr_, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_INPUT), byte);
        }
        if (!toHost_.empty()) {
            const ssize_t written = ::write(pty_, toHost_.data(), toHost_.size());
            if (written > 0) toHost_.erase(0, static_cast<std::size_t>(written));
            // Nobody reading for long: the board's bytes go nowhere, as on a cable pulled.
            if (toHost_.size() > 65536) toHost_.clear();
        }
        pollfd wait{pty_, POLLIN, 0};
        if (::poll(&wait, 1, fromHost_.empty() ? aheadMs : 0) > 0 && (wait.revents & POLLIN)) {
            char buffer[4096];
            const ssize_t got = ::read(pty_, buffer, sizeof buffer);
            if (got > 0) fromHost_.insert(fromHost_.end(), buffer, buffer + got);
        }
    }

    struct PortWatch {
        BoardSim* sim;
        int index;
    };
    struct External {
        unsigned mask = 0, value = 0;
    };

    avr_t* avr_;
    const pin_map& map_;
    std::FILE* pinLog_;
    int pty_ = -1;
    bool uartRoom_ = true;
    std::deque<char> fromHost_;
    std::string toHost_;
    std::deque<Watch> watches_;  // stable addresses for the IRQ callbacks
    std::array<PortWatch, AVR_PORTS> portIrqs_{};
    std::array<External, AVR_PORTS> external_{};
    int logged_[3][AVR_PORTS + 1] = {};  // PORT, DDR, PWM as last logged; all 0 at reset
};

// The master side of a new pseudo-terminal, raw; its slave's path in `path`. The slave is
// held open here too, so that a host closing it never leaves the master hung up.
int OpenPty(std::string& path) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return -1;
    path = ::ptsname(master);
    termios raw{};
    ::tcgetattr(master, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(master, TCSANOW, &raw);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    if (::open(path.c_str(), O_RDWR | O_NOCTTY) < 0) return -1;
    return master;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::vector<boardsim::InputChange> changes;
    if (!options.inputsPath.empty()) {
        std::ifstream file(options.inputsPath, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        std::string error;
        auto parsed = boardsim::ParseInputScript(text.str(), error);
        if (!file || !parsed) {
            std::fprintf(stderr, "dronvik-boardsim: %s:%s\n", options.inputsPath.c_str(), file ? error.c_str() : " cannot read");
            return 2;
        }
        changes = std::move(*parsed);
    }
    std::FILE* pinLog = nullptr;
    if (!options.pinsPath.empty() && !(pinLog = std::fopen(options.pinsPath.c_str(), "w"))) {
        std::fprintf(stderr, "dronvik-boardsim: cannot write %s\n", options.pinsPath.c_str());
        return 1;
    }

    // simavr tells of what it loads on standard output, where the pty's path must come first.
    std::fflush(stdout);
    const int savedStdout = ::dup(STDOUT_FILENO);
    ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
    elf_firmware_t firmware{};
    const int loaded = elf_read_firmware(options.firmware.c_str(), &firmware);
    std::fflush(stdout);
    ::dup2(savedStdout, STDOUT_FILENO);
    if (loaded != 0) {
        std::fprintf(stderr, "dronvik-boardsim: cannot read the firmware %s\n", options.firmware.c_str());
        return 1;
    }
    avr_t* avr = avr_make_mcu_by_name("atmega2560");
    if (!avr || avr_init(avr) != 0) {
        std::fprintf(stderr, "dronvik-boardsim: simavr has no atmega2560\n");
        return 1;
    }
    avr_load_firmware(avr, &firmware);
    avr->frequency = kFrequency;
    avr->vcc = avr->avcc = avr->aref = kAnalogMillivolts;

    std::string path;
    const int pty = OpenPty(path);
    if (pty < 0) {
        std::fprintf(stderr, "dronvik-boardsim: no pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    static BoardSim sim(avr, board_pin_maps[options.variant], pinLog);
    sim.Connect(pty);
    sim.SetVariantStrap(options.variant);
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
    sim.Run(changes);
}
