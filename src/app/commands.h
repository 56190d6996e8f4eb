#pragma once
// The table tools of the command line, for teachers preparing tables away from the
// workbench:
//   dronvik dump FILE                 a table as text (docs/tabletext.md)
//   dronvik load TEXT FILE            the table file back from its text
//   dronvik check FILE                what would go wrong on the card, by row
//   dronvik run FILE [--for SECONDS] [--inputs HEX] [--adc VOLTS] [--stop-at SECONDS] [--log FILE]
//                                     a headless run on the simulated card, one CSV line per row
// FILE and TEXT are paths of the host.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The first argument names one of the tools.
bool IsTableCommand(std::string_view word);

// `args` starts with the tool's name. Exit code: 0 done (a clean table for check),
// 1 check found something, 2 bad usage or a file that cannot be read or written.
int RunTableCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app
