#pragma once
// Text made safe for where it goes: HTML, JSON strings, CSV fields.
#include <string>
#include <string_view>

namespace serve {

std::string Html(std::string_view text);
// With its quotes.
std::string Json(std::string_view text);
std::string Csv(std::string_view text);

}  // namespace serve
