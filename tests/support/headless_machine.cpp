/*
 * Mounts a fresh temporary folder as drive C: and makes a headless host the current one for as
 * long as the machine lives. The end of a machine leaves no current host, not the earlier one, so
 * two must not overlap.
 */
#include "support/headless_machine.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos.h"

namespace testing_support {
namespace fs = std::filesystem;
namespace {

fs::path FreshFolder() {
    std::string pattern = (fs::temp_directory_path() / "dronvik-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("dronvik: no temporary folder for drive C:");
        std::abort();
    }
    return pattern;
}

}  // namespace

HeadlessMachine::HeadlessMachine(platform::HeadlessHost::Clock clock) : drive_(FreshFolder()), host_(clock) {
    if (const std::string problem = platform::dos::MountDriveC(drive_); !problem.empty()) {
        std::fprintf(stderr, "dronvik: %s\n", problem.c_str());
        std::abort();
    }
    platform::SetHost(&host_);
}

HeadlessMachine::~HeadlessMachine() {
    // Comes first, so the current host never points at a destroyed member.
    platform::SetHost(nullptr);
    std::error_code ec;
    fs::remove_all(drive_, ec);
}

}  // namespace testing_support
