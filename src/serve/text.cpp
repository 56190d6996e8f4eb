#include "serve/text.h"

#include "cli/json.h"

namespace serve {

std::string Html(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Json(std::string_view text) {
    // '<' escaped too, so that no "</script>" ends a page that embeds the JSON.
    std::string out;
    for (const char c : cli::JsonString(text)) {
        if (c == '<') out += "\\u003c";
        else out += c;
    }
    return out;
}

std::string Csv(std::string_view text) {
    std::string out = "\"";
    // A leading =, +, - or @ would be a formula to a spreadsheet.
    if (!text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos) out += '\'';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

}  // namespace serve
