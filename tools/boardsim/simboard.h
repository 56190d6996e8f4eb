#pragma once
// The board's firmware in simavr: an ATmega2560 at 16 MHz with its serial line, pins and
// A/D input reachable from C++, in simulated time. dronvik-boardsim runs it at real speed
// on a pseudo-terminal; the firmware tests step it directly.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace boardsim {

struct PortState {
    std::uint8_t port = 0, ddr = 0, pin = 0;
};

class SimBoard {
public:
    // Loads the firmware ELF with the variant strap (`card` or `direct`, VARIANT_*);
    // nullptr with the reason in `error`. Pin changes go to `pinLog` when given
    // (docs/board.md: "MS.mmm PORTx 0xHH", "DDRx", "PWM").
    static std::unique_ptr<SimBoard> Load(const std::string& elf, int variant, std::FILE* pinLog, std::string& error);
    ~SimBoard();

    // Runs the firmware until `micros` of simulated time have passed since its reset;
    // false when it stopped (crashed).
    bool RunUntil(std::uint64_t micros);
    std::uint64_t Micros() const;

    // The serial line: bytes to the board, queued as the UART takes them, and what the
    // board has sent since the last call.
    void Send(std::string_view bytes);
    std::string TakeSent();
    bool SendQueued() const;

    // The card's outside world as the variant's pin map wires it.
    void SetInputs(std::uint8_t inputs);  // bit k-1 = input k on
    void SetVolts(double volts);          // the card's 0-12 V A/D input

    PortState Port(int avrPort) const;  // AVR_A .. AVR_L
    std::uint8_t PwmDuty() const;       // the D/A's OC2B compare value, 0 while off

    struct Impl;

private:
    explicit SimBoard(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace boardsim
