#pragma once
// The driver files put on drive C:, as the program's installation does; for the tools and
// tests that prepare a drive of their own.
#include <string_view>

namespace graph {

// Writes EGAVGA.BGI and HERC.BGI into a DOS directory, making it when missing; false when
// it cannot.
bool InstallDriverFiles(std::string_view dosDirectory);

}  // namespace graph
