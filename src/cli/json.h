#pragma once
// The little of JSON the tools write (docs/tools.md, "Machine-readable output").
#include <string>
#include <string_view>

namespace cli {

// A JSON string of UTF-8 text: quotes, backslashes and control characters escaped.
std::string JsonString(std::string_view text);

}  // namespace cli
