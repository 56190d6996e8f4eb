// The board backend against the firmware in dronvik-boardsim at real speed: how long a read
// takes there and back, and how many writes go out a second. Run with the simulator's
// binary and the firmware built (build/bench/board/board_bench).
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/boardbus.h"

namespace {

// One simulated board for every benchmark.
class Simulator {
public:
    Simulator() {
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::execl(DRONVIK_BOARDSIM, DRONVIK_BOARDSIM, DRONVIK_BOARD_ELF, nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        std::string pty;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') pty += c;
        std::string error;
        bus_ = platform::BoardBus::Open(pty, error);
        if (bus_) {
            bus_->Out(0x243, 0x80);
            bus_->Out(0x253, 0x99);
        }
    }
    ~Simulator() {
        bus_.reset();
        if (pid_ > 0) ::kill(pid_, SIGKILL), ::waitpid(pid_, nullptr, 0);
    }
    platform::BoardBus* Bus() { return bus_.get(); }

private:
    pid_t pid_ = -1;
    std::unique_ptr<platform::BoardBus> bus_;
};

Simulator& Board() {
    static Simulator simulator;
    return simulator;
}

void BM_ReadRoundTrip(benchmark::State& state) {
    auto* bus = Board().Bus();
    if (!bus) return state.SkipWithError("no simulated board");
    for (auto _ : state) benchmark::DoNotOptimize(bus->In(0x252));
}
BENCHMARK(BM_ReadRoundTrip)->UseRealTime();

// Writes pipelined; the read at the end waits for the last of them.
void BM_WriteThroughput(benchmark::State& state) {
    auto* bus = Board().Bus();
    if (!bus) return state.SkipWithError("no simulated board");
    std::uint8_t value = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) bus->Out(0x240, value++);
        benchmark::DoNotOptimize(bus->In(0x240));
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_WriteThroughput)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
