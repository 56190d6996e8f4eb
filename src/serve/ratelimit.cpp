/*
 * Keeps a bucket of tokens per key under one mutex: Allow sweeps out idle buckets, refills the
 * key's own by the time passed, then takes a token.
 */
#include "serve/ratelimit.h"

#include <algorithm>

namespace serve {

bool RateLimit::Allow(const std::string& key, Clock::time_point now) {
    std::lock_guard hold(lock_);
    Forget(now);
    auto [it, added] = buckets_.try_emplace(key, Bucket{static_cast<double>(burst_), now});
    Bucket& bucket = it->second;
    if (!added && now > bucket.updated) {
        // With a burst of 3 and a token per 10 s, an empty bucket asked 15 s later holds 1.5,
        // gives one and keeps 0.5.
        const double earned = std::chrono::duration<double>(now - bucket.updated) / std::chrono::duration<double>(every_);
        bucket.tokens = std::min<double>(burst_, bucket.tokens + earned);
        bucket.updated = now;
    }
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
}

void RateLimit::Forget(Clock::time_point now) {
    const Clock::duration refill = every_ * burst_;
    if (now - lastSweep_ < refill) return;
    lastSweep_ = now;
    std::erase_if(buckets_, [&](const auto& entry) { return now - entry.second.updated >= refill; });
}

}  // namespace serve
