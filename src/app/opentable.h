#pragma once
// Opening a table file of a kind: the file-name rule and the stream on the file.
#include <optional>
#include <string>
#include <string_view>

#include "tables/tablekinds.h"
#include "textui/stream.h"

namespace app {

class CardProgrammerApp;

// The open command of a kind: enter its folder, choose a file, check the name, open or
// create the file on the kind's stream, open its window; the traffic-light kind then
// shows the wiring.
void OpenTable(CardProgrammerApp& application, tables::TableKind kind);

// Runs the table file dialog on the current directory; the full name chosen, if any.
std::optional<std::string> ChooseTableFile(std::string_view wildCard);

// The kind's window on its stream, titled with CurrentFileName, inserted into the desktop.
void OpenTableWindow(CardProgrammerApp& application, tables::TableKind kind);

// The name part (after the last '\' or ':', up to the first '.') has at most 8 characters
// and the extension is exactly ".dat" or ".DAT".
bool IsValidTableFileName(std::string_view fileName);

// Opens the stream read/write on the file, creating it only when it does not exist, and
// writes the kind's header over the start of a file shorter than the header. True when
// the stream is usable.
bool OpenTableFile(textui::TDosStream& stream, std::string_view fileName, std::string_view fileHeader);

}  // namespace app
