#pragma once
// What the tools share inside cli/: their exit codes and their declarations.
#include <iosfwd>

#include "cli/options.h"

namespace cli {

inline constexpr int kClean = 0, kFindings = 1, kUnusable = 2;

struct Tool {
    ToolInfo info;
    // Called with a checked command line; returns the exit code.
    int (*run)(const Tool& tool, const Invocation& given, std::ostream& out, std::ostream& err);
};

extern const Tool kDumpTool, kLoadTool, kCheckTool, kRunTool, kCompareTool, kDiffTool;
#ifndef __EMSCRIPTEN__
extern const Tool kBoardTool;  // needs a serial line
#endif

}  // namespace cli
