#pragma once
// The help compiler. Source (UTF-8): ".topic Name[=number][, Name2[=number] ...]" starts a
// topic; lines starting in column 1 join into wrapped paragraphs, lines starting with a
// blank are kept as they are, empty lines separate; "{text:Name}" or "{text}" refers to a
// topic. Errors are "FILE:LINE: message"; with any error there are no topics.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "textui/helpfile.h"
#include "textui/stream.h"

namespace helpc {

struct HelpCompilation {
    std::map<int, textui::THelpTopic> topics;
    std::vector<std::string> errors;
};
HelpCompilation CompileHelpSource(std::string_view utf8Source, std::string_view fileName);

// Writes topics by context as a help file, which textui::THelpFile reads.
void WriteHelpFile(textui::TStream& stream, const std::map<int, textui::THelpTopic>& topics);

}  // namespace helpc
