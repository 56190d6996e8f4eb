// dronvik board [DEVICE]: finds the USB board, says what it is, and walks every output,
// relay and motor and the D/A in turn, so that whoever wired it can watch each one.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>

#include "card/card.h"
#include "cli/tool.h"
#include "platform/boardbus.h"

namespace cli {
namespace {

constexpr OptionInfo kBoardOptions[] = {
    {"--step", "MS", "how long each output stays on (default 500, 1 to 10000)"},
};

// Announces each thing, switches it on for a while and then off. Writes cover a whole port byte,
// so whatever else sits on that port changes with them. Show and TurnMotor report whether the
// board still answers, which lets the caller stop early.
class Walk {
public:
    Walk(platform::BoardBus& board, std::ostream& out, std::chrono::milliseconds step)
        : board_(board), out_(out), step_(step) {}

    // False once the board stopped answering.
    bool Show(const std::string& what, std::uint16_t port, std::uint8_t value, std::uint8_t off) {
        // endl flushes, so the text is out before the output switches.
        out_ << what << std::endl;
        board_.Out(port, value);
        std::this_thread::sleep_for(step_);
        board_.Out(port, off);
        return board_.Answering();
    }

    bool TurnMotor(int motor) {
        out_ << "motor " << motor << " turns one way, then back" << std::endl;
        const std::uint16_t port = motor == 3 ? card::kPortOutputsHigh : card::kPortOutputsLow;
        // Motors 1 and 2 share the low port, so motor 2 has its own table; motor 3 uses motor 1's
        // table on the high port.
        const auto& phases = motor == 2 ? card::PhaseTableHigh : card::PhaseTableLow;
        // Uses entries 1 to 8, never entry 0: i = 7 gives 8 and i = 8 wraps to 1, so 64 steps are
        // eight full cycles.
        for (int i = 0; i < 64; ++i) Step(port, phases[1 + i % 8]);
        // Starts on entry 8, the one just shown, and runs the cycles backwards to entry 1, where
        // the turn began.
        for (int i = 63; i >= 0; --i) Step(port, phases[1 + i % 8]);
        // Without this the coils of the last phase would stay energised.
        board_.Out(port, 0);
        return board_.Answering();
    }

private:
    // A 28BYJ-48 follows half-steps of 10 ms easily; the run's own pace would take minutes.
    void Step(std::uint16_t port, std::uint8_t coils) {
        board_.Out(port, coils);
        std::this_thread::sleep_for(std::min(step_, std::chrono::milliseconds(10)));
    }

    // The board and the stream are borrowed and must outlive the Walk.
    platform::BoardBus& board_;
    std::ostream& out_;
    std::chrono::milliseconds step_;
};

int WalkBoard(const Tool& tool, const Invocation& given, std::ostream& out, std::ostream& err) {
    const auto stepMs = NumberOption(tool.info, given, "--step", {1, 10000, "ms"}, 500, err);
    if (!stepMs) return kUnusable;
    std::string error;
    auto board = platform::BoardBus::Open(given.operands.empty() ? "" : given.operands[0], error);
    if (!board) {
        err << Prefix(tool.info) << error << '\n';
        return kFindings;
    }
    const platform::BoardIdentity identity = board->Identity();
    out << "board at " << identity.device << ": protocol " << identity.protocol << ", firmware " << identity.firmware
        << ", pin map " << (identity.direct ? "direct" : "card") << std::endl;
    // Control words come first: setting the mode of an 8255 clears its output latches, so a relay
    // level written earlier would be lost.
    board->Out(card::kPortControl1, card::kControlWord1);
    board->Out(card::kPortControl2, card::kControlWord2);
    board->Out(card::kPortRelays, card::kRelayIdle);
    Walk walk(*board, out, std::chrono::milliseconds(static_cast<int>(*stepMs)));
    bool answering = true;
    for (int k = 1; k <= 12 && answering; ++k) {
        const std::uint16_t port = k <= 8 ? card::kPortOutputsLow : card::kPortOutputsHigh;
        // Outputs 9 to 12 start again at bit 0 of the high port: k = 9 gives 0x01, k = 12 gives
        // 0x08.
        answering = walk.Show("output " + std::to_string(k) + " on", port, static_cast<std::uint8_t>(1u << ((k - 1) % 8)), 0);
    }
    // Relay k sits on bit 3 + k, 0x10 for relay 1 and 0x80 for relay 4; the OR keeps the bits set
    // in kRelayIdle while a relay is on.
    for (int k = 1; k <= 4 && answering; ++k)
        answering = walk.Show("relay " + std::to_string(k) + " on", card::kPortRelays,
                              static_cast<std::uint8_t>(card::kRelayIdle | (1u << (3 + k))), card::kRelayIdle);
    for (int motor = 1; motor <= 3 && answering; ++motor) answering = walk.TurnMotor(motor);
    for (const std::uint8_t value : {std::uint8_t{64}, std::uint8_t{128}, std::uint8_t{255}}) {
        if (!answering) break;
        char line[32];
        std::snprintf(line, sizeof line, "D/A %.1f V", card::ByteToVolts(value));
        answering = walk.Show(line, card::kPortAnalogOut, value, 0);
    }
    if (answering) {
        char line[64];
        std::snprintf(line, sizeof line, "inputs %02X, A/D %.2f V", board->In(card::kPortInputs),
                      card::ByteToVolts(board->In(card::kPortAnalogIn)));
        out << line << '\n';
    }
    // Asked again because a lost board ends the loops early and can also fail during the two reads
    // above; such a walk must not finish as clean.
    if (!board->Answering()) {
        err << Prefix(tool.info) << board->Fault() << '\n';
        return kFindings;
    }
    out << "all off\n";
    return kClean;
}

}  // namespace

const Tool kBoardTool{{"board", "[DEVICE]", 0, 1,
                       "finds the USB board and switches each output, relay and motor in turn", kBoardOptions},
                      WalkBoard};

}  // namespace cli
