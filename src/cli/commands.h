#pragma once
// The command line's tools, for teachers preparing and grading tables away from the
// workbench (`dronvik COMMAND --help` tells each one's options):
//   dronvik dump FILE          a table as text (docs/tabletext.md)
//   dronvik load TEXT FILE     the table file back from its text
//   dronvik check FILE...      what would go wrong on the card, by row
//   dronvik run FILE           a headless run on the simulated card in virtual time
//   dronvik compare REF STUDENT   two runs alike, compared by what the card does
//   dronvik diff A B           two tables row by row
// and the program's own --help, -h and --version. FILE and TEXT are paths of the host
// (docs/tools.md).
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The first argument is one the tools answer: a tool's name, --help, -h or --version.
bool IsToolArgument(std::string_view first);

// `args` starts with that argument. Exit code: 0 done (a clean table for check),
// 1 check found something, 2 bad usage or a file that cannot be read or written.
int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The usage of the whole program, the workbench's ways to start included.
std::string ProgramUsage();
// The manual page dronvik(1), in roff, from the same declarations as the usage texts.
std::string ManualPage();

}  // namespace cli
