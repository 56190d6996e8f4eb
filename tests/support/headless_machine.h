#pragma once
// A headless host installed as the current host, on a drive C: in a fresh temporary folder
// that goes with it. Tests, benchmarks and fuzz targets all start from one.
#include <filesystem>

#include "platform/headless/headless_host.h"

namespace testing_support {

class HeadlessMachine {
public:
    explicit HeadlessMachine(platform::HeadlessHost::Clock clock = platform::HeadlessHost::Clock::Virtual);
    ~HeadlessMachine();
    HeadlessMachine(const HeadlessMachine&) = delete;
    HeadlessMachine& operator=(const HeadlessMachine&) = delete;

    platform::HeadlessHost& host() { return host_; }
    const std::filesystem::path& driveC() const { return drive_; }

private:
    std::filesystem::path drive_;
    platform::HeadlessHost host_;
};

}  // namespace testing_support
