#include "cli/commands.h"

#include <array>
#include <ostream>
#include <span>

#include "cli/tool.h"

namespace cli {

namespace {

constexpr std::array<const Tool*, 6> kTools = {&kDumpTool, &kLoadTool, &kCheckTool, &kRunTool, &kCompareTool, &kDiffTool};

const Tool* FindTool(std::string_view name) {
    for (const Tool* tool : kTools)
        if (tool->info.name == name) return tool;
    return nullptr;
}

}  // namespace

std::string ProgramUsage() {
    std::string text =
        "usage: dronvik                                   the workbench in a window\n"
        "       dronvik --headless --script FILE [--realtime]\n"
        "                                                 the workbench run by a script (docs/script.md)\n"
        "       dronvik COMMAND [OPTION]... OPERAND...    a tool for tables:\n";
    for (const Tool* tool : kTools) {
        std::string left = "         " + std::string(tool->info.name) + ' ' + std::string(tool->info.operands);
        left.resize(std::max<std::size_t>(left.size() + 2, 49), ' ');
        text += left + std::string(tool->info.summary) + '\n';
    }
    text +=
        "       dronvik --help | -h | --version\n"
        "'dronvik COMMAND --help' shows the options of a tool.\n";
    return text;
}

bool IsToolArgument(std::string_view first) {
    return first == "--help" || first == "-h" || first == "--version" || FindTool(first) != nullptr;
}

int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty() || !IsToolArgument(args[0])) {
        err << ProgramUsage();
        return kUnusable;
    }
    if (args[0] == "--version") {
        out << "dronvik " << DRONVIK_VERSION << '\n';
        return kClean;
    }
    const Tool* tool = FindTool(args[0]);
    if (!tool) {
        out << ProgramUsage();
        return kClean;
    }
    const auto given = ParseInvocation(tool->info, std::span(args).subspan(1), err);
    if (!given) return kUnusable;
    if (given->help) {
        out << ToolUsage(tool->info);
        return kClean;
    }
    return tool->run(*tool, *given, out, err);
}

}  // namespace cli
