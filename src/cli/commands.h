#pragma once
// The table tools of the command line, for teachers preparing tables away from the
// workbench:
//   dronvik dump FILE                 a table as text (docs/tabletext.md)
//   dronvik load TEXT FILE            the table file back from its text
//   dronvik check FILE                what would go wrong on the card, by row
//   dronvik run FILE [--for SECONDS] [--inputs HEX] [--adc VOLTS] [--stop-at SECONDS]
//               [--log FILE] [--trace FILE]
//                                     a headless run on the simulated card in virtual time,
//                                     one CSV line per executed row
// FILE and TEXT are paths of the host. A run is stopped by a key at --stop-at, else at
// --for (10 s), and then executes the end row as the workbench does. --trace writes the
// card's accesses (docs/cardtrace.md). A measurement run also leaves its points beside
// the table (runner/measurementpoints.h).
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The first argument names one of the tools.
bool IsTableCommand(std::string_view word);

// `args` starts with the tool's name. Exit code: 0 done (a clean table for check),
// 1 check found something, 2 bad usage or a file that cannot be read or written.
int RunTableCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
