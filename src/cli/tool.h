#pragma once
// What the tools share inside cli/: their exit codes and entry points.
#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

inline constexpr int kClean = 0, kFindings = 1, kUnusable = 2;

using Arguments = std::vector<std::string>;  // after the tool's name

int Dump(const Arguments& args, std::ostream& out, std::ostream& err);
int Load(const Arguments& args, std::ostream& out, std::ostream& err);
int Check(const Arguments& args, std::ostream& out, std::ostream& err);
int Run(const Arguments& args, std::ostream& out, std::ostream& err);

// The usage of all tools on `err`, then kUnusable.
int Usage(std::ostream& err);

}  // namespace cli
