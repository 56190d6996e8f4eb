#pragma once
// Waiting for what another thread or process makes: the condition is asked again, at most
// 20 ms apart, until it holds or the limit passes, so a busy machine makes a test slower,
// never wrong.
#include <algorithm>
#include <chrono>
#include <thread>

namespace support {

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::chrono::milliseconds pause{1};
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds{20});
    }
    return true;
}

}  // namespace support
