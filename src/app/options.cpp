/*
 * Reads the arguments in one pass and checks their combinations only afterwards, so the switches
 * may come in any order.
 */
#include "app/options.h"

namespace app {

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--realtime") {
            options.realtime = true;
        } else if (arg == "--script" && i + 1 < args.size()) {
            // Takes the next argument whatever it looks like; a trailing --script fails the bound
            // test and is reported as unknown.
            options.scriptPath = args[++i];
        } else {
            *error = "unknown argument: " + arg;
            return std::nullopt;
        }
    }
    // An empty path counts as no script.
    if (options.headless && options.scriptPath.empty()) {
        *error = "--headless needs --script FILE";
        return std::nullopt;
    }
    if (!options.headless && (options.realtime || !options.scriptPath.empty())) {
        *error = "--script and --realtime go with --headless";
        return std::nullopt;
    }
    return options;
}

}  // namespace app
