#pragma once
// The files a tool writes its results to, checked before anything is written: a slip of
// tab completion must not put a run log over a table.
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "cli/options.h"

namespace cli {

// A file the tool reads, with what it is to the user: {path, "the table"}.
struct ToolInput {
    std::string path;
    std::string_view what;
};

// Why writing to `path` would replace a table or an input: it is one of `inputs` (the same
// file by any name), it holds a table header, or a workbench has it open. Empty when
// nothing is in the way; only a regular file can be.
std::string ReplacedFileProblem(const std::string& path, std::span<const ToolInput> inputs);

// The same for each of `options` the tool was given, said on `err`; false when one is.
bool OutputsReplaceNothing(const ToolInfo& tool, const Invocation& given, std::span<const std::string_view> options,
                           std::span<const ToolInput> inputs, std::ostream& err);

}  // namespace cli
