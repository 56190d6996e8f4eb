#pragma once
// A token bucket per key (a student, an address): `burst` requests at once, then one per
// `every`. Keys idle long enough to have a full bucket again are forgotten.
#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace serve {

using Clock = std::chrono::steady_clock;

class RateLimit {
public:
    RateLimit(int burst, Clock::duration every) : burst_(burst), every_(every) {}

    // Takes a token for `key` at `now`; false when none is left.
    bool Allow(const std::string& key, Clock::time_point now);

private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point updated;
    };
    void Forget(Clock::time_point now);

    const int burst_;
    const Clock::duration every_;
    std::mutex lock_;
    std::map<std::string, Bucket> buckets_;
    Clock::time_point lastSweep_{};
};

}  // namespace serve
