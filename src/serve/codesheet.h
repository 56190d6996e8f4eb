#pragma once
// QR codes: the server's address drawn in the terminal for the class to scan, and the
// sheet of personal codes to cut into slips.
#include <string>
#include <vector>

#include "serve/database.h"

namespace serve {

// The QR code of `text` in half-block characters, two modules a line, light on dark as a
// terminal shows text; "" when it cannot be made.
std::string TerminalQr(const std::string& text);

// A PNG for printing: a slip per code, with the class, the address and a QR code of the
// address that takes the code along; "" when it cannot be made.
std::string CodesSheetPng(const ClassInfo& classInfo, const std::vector<Student>& codes, const std::string& url);

}  // namespace serve
