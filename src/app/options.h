#pragma once
// The command line: the workbench in a window, or headless with a script.
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    bool realtime = false;  // headless with the real clock and real sleeps
    std::string scriptPath;
};

// Returns nullopt with a usage text in `error` for a command line it does not know.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error);

}  // namespace app
