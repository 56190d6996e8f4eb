// The page's upload of a table into a table folder of drive C: (page/dronvik.js calls it),
// and the file of the active table window, which the class server's hand-in sends.
#include <emscripten.h>

#include <algorithm>
#include <span>
#include <string>

#include "app/app.h"
#include "app/tablestore.h"
#include "platform/dos.h"
#include "tables/tablewindow.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* dronvik_store_table(const char* folder, const char* name,
                                                                const std::uint8_t* bytes, int size) {
    static std::string problem;
    problem = app::StoreTable(folder, name, std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(std::max(size, 0))));
    return problem.c_str();
}

// The file of the table in the active window on its host path, for the page's hand-in to
// read; "" when the active window is no table's.
extern "C" EMSCRIPTEN_KEEPALIVE const char* dronvik_active_table() {
    static std::string path;
    path.clear();
    auto* application = dynamic_cast<app::CardProgrammerApp*>(textui::TProgram::application);
    auto* window = textui::TProgram::deskTop ? dynamic_cast<tables::TableWindow*>(textui::TProgram::deskTop->current)
                                             : nullptr;
    if (!application || !window) return path.c_str();
    for (const tables::TableKind kind : {tables::tkGeneral, tables::tkTrafficLight, tables::tkMeasurement}) {
        if (!window->GetTableView()->WorksOn(application->StreamOf(kind))) continue;
        if (const auto host = platform::dos::HostPath(application->FileNameOf(kind))) path = host->string();
    }
    return path.c_str();
}
