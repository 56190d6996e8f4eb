#pragma once
// Opening a table file of a kind: the file-name rule and the stream on the file.
#include <string_view>

#include "textui/stream.h"

namespace app {

// The name part (after the last '\' or ':', up to the first '.') has at most 8 characters
// and the extension is exactly ".dat" or ".DAT".
bool IsValidTableFileName(std::string_view fileName);

// Opens the stream read/write on the file, creating it only when it does not exist, and
// writes the kind's header over the start of a file shorter than the header. True when
// the stream is usable.
bool OpenTableFile(textui::TDosStream& stream, std::string_view fileName, std::string_view fileHeader);

}  // namespace app
