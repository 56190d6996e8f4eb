#include "cli/commands.h"

#include <ostream>

#include "cli/tool.h"

namespace cli {

namespace {

constexpr std::string_view kUsage =
    "usage: dronvik dump FILE\n"
    "       dronvik load TEXT FILE\n"
    "       dronvik check FILE\n"
    "       dronvik run FILE [--for SECONDS] [--inputs HEX] [--adc VOLTS] [--stop-at SECONDS] [--log FILE]\n";

}  // namespace

int Usage(std::ostream& err) {
    err << kUsage;
    return kUnusable;
}

bool IsTableCommand(std::string_view word) {
    return word == "dump" || word == "load" || word == "check" || word == "run";
}

int RunTableCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return Usage(err);
    const std::string& command = args[0];
    const Arguments rest(args.begin() + 1, args.end());
    if (command == "dump") return Dump(rest, out, err);
    if (command == "load") return Load(rest, out, err);
    if (command == "check") return Check(rest, out, err);
    if (command == "run") return Run(rest, out, err);
    return Usage(err);
}

}  // namespace cli
