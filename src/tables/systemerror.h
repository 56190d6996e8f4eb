#pragma once
// The framework's system-error line: a message on the bottom screen line, drawn over
// whatever is there and put back afterwards, answered with Enter or Esc.
#include <string_view>

namespace tables {

inline constexpr std::string_view kDeviceAccessError = "Device access error";  // error code 14

enum class ErrorAnswer : bool { Retry, Cancel };

// Waits for Enter (retry) or Esc (cancel). A request to quit the program counts as Esc
// and stays pending for the program's own loop.
ErrorAnswer SystemError(std::string_view message);

}  // namespace tables
