#pragma once
// Opening a table file of a kind: the file-name rule and the stream on the file.
#include <cstdint>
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

// The kind's window on its stream, titled with the stream's file name, inserted into the desktop.
void OpenTableWindow(CardProgrammerApp& application, tables::TableKind kind);

// Why a chosen file is not opened as a table of the kind.
enum class TableRefusal : std::uint8_t {
    None,
    CannotOpen,   // it can neither be opened nor created, or the header cannot be written
    WrongHeader,  // as long as the kind's header, but it is another kind's or none
    TooLong,      // more rows than the editor counts
    InUse,        // another open holds its lock: another workbench, or `dronvik load`
};
struct TableFileOpen {
    TableRefusal refusal = TableRefusal::None;
    tables::TableKind headerKind = tables::tkNone;  // for WrongHeader: whose header it is
};

// Opens the stream read/write on the file, creating it only when it does not exist, locks
// it and writes the kind's header over the start of a file shorter than the header. A file
// refused is left untouched and the stream closed (CannotOpen: in its error).
TableFileOpen OpenTableFile(textui::TDosStream& stream, std::string_view fileName, tables::TableKind kind);

// The error box's text for a refused open.
std::string_view RefusalText(const TableFileOpen& opened);

}  // namespace app
