// What the page (page/upload.js, page/dronvik.js) asks the program about its tables while the
// program sleeps: may an upload go there, has a typed row still to reach its file.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <span>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/opentable.h"
#include "platform/cp852.h"
#include "platform/dos.h"
#include "tables/tablefile.h"
#include "tables/tabletext.h"
#include "tables/tablewindow.h"

namespace app {
namespace {

constexpr std::array<tables::TableKind, 3> kKinds = {tables::tkGeneral, tables::tkTrafficLight, tables::tkMeasurement};

CardProgrammerApp* Application() { return dynamic_cast<CardProgrammerApp*>(textui::TProgram::application); }

template <typename Visit>
void ForEachTableView(Visit visit) {
    if (!textui::TProgram::deskTop) return;
    for (textui::TView* view : textui::TProgram::deskTop->SubViews())
        if (auto* window = dynamic_cast<tables::TableWindow*>(view)) visit(*window->GetTableView());
}

std::string TablePath(std::string_view folder, std::string_view name) {
    return "C:\\DRONVIK\\" + std::string(folder) + "\\" + platform::Utf8ToCp852(name);
}

enum class Use : std::uint8_t { None, Edited, Running };

// A window edits the file, or a run reads it: replacing it would pull it from under them.
Use UseOf(const std::string& dosPath) {
    CardProgrammerApp* application = Application();
    if (!application) return Use::None;
    for (const tables::TableKind kind : kKinds) {
        textui::TDosStream& stream = application->StreamOf(kind);
        if (!stream.IsOn(dosPath)) continue;
        if (TableRunning() && TableKind == kind) return Use::Running;
        bool edited = false;
        ForEachTableView([&](const tables::TableView& view) { edited = edited || view.WorksOn(stream); });
        if (edited) return Use::Edited;
    }
    return Use::None;
}

// DOS gives these names to devices whatever the extension: such a file could never be opened.
bool IsDeviceName(std::string_view name) {
    std::string base(name.substr(0, name.find('.')));
    std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::toupper(c); });
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '1' && base[3] <= '9';
}

std::string UploadProblem(std::string_view folder, std::string_view name, std::span<const std::uint8_t> start,
                          std::int64_t size) {
    if (IsDeviceName(name)) return std::string(name) + " je ime naprave DOS: tabele s tem imenom ni mogoče odpreti. Preimenuj datoteko.";
    const tables::TableKind kind = tables::KindOfFolder(folder);
    if (kind != tables::tkNone &&
        tables::FitOf(tables::KindInfo(kind), start, size) == tables::FileFit::TooManyRows)
        return std::string(name) + " ima več kot 65.535 vrstic, zato je program ne more odpreti: ni shranjena.";
    switch (UseOf(TablePath(folder, name))) {
    case Use::Edited:
        return std::string(name) + " je odprta v programu: najprej zapri njeno okno (Alt-F3), nato jo naloži znova.";
    case Use::Running:
        return std::string(name) + " se izvaja v programu: najprej ustavi izvajanje, nato jo naloži znova.";
    case Use::None: break;
    }
    return {};
}

}  // namespace
}  // namespace app

// Why the upload of `name` into `folder` must not be stored (beyond what storing checks):
// empty when it may. `start` holds the file's first bytes, `size` the whole file's.
extern "C" EMSCRIPTEN_KEEPALIVE const char* dronvik_upload_problem(const char* folder, const char* name,
                                                                   const std::uint8_t* start, int startSize,
                                                                   double size) {
    static std::string problem;
    problem = app::UploadProblem(folder, name, std::span<const std::uint8_t>(start, static_cast<std::size_t>(std::max(startSize, 0))),
                                 static_cast<std::int64_t>(size));
    return problem.c_str();
}

// After an upload replaced a table: the stream of the kind that last opened it (its window
// is closed, or the upload was refused) moves onto the new file, so a run reads what was uploaded.
extern "C" EMSCRIPTEN_KEEPALIVE void dronvik_table_replaced(const char* folder, const char* name) {
    app::CardProgrammerApp* application = app::Application();
    if (!application) return;
    const auto replaced = platform::dos::HostPath(app::TablePath(folder, name));
    for (const tables::TableKind kind : app::kKinds) {
        const std::string& fileName = application->FileNameOf(kind);
        if (!replaced || platform::dos::HostPath(fileName) != replaced) continue;
        application->StreamOf(kind).Done();
        app::OpenTableFile(application->StreamOf(kind), fileName, kind);
    }
}

// 1: a row was typed and not yet written; 2: a table runs.
extern "C" EMSCRIPTEN_KEEPALIVE int dronvik_unsaved_work() {
    bool rowUnsaved = false;
    app::ForEachTableView([&](const tables::TableView& view) { rowUnsaved = rowUnsaved || view.RowUnsaved(); });
    return (rowUnsaved ? 1 : 0) | (app::TableRunning() ? 2 : 0);
}

// The row being edited goes to its file now, as when its window loses the focus; editing
// then goes on in the same field.
extern "C" EMSCRIPTEN_KEEPALIVE void dronvik_write_edited_row() {
    app::ForEachTableView([](tables::TableView& view) {
        if (!view.GetState(textui::sfFocused) || !view.RowUnsaved()) return;
        view.SetState(textui::sfFocused, false);
        view.SetState(textui::sfFocused, true);
    });
}
