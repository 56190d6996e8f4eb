// Random keys and clicks into a table window on a file of random bytes. Input: one byte
// for the kind, two for the file length, the file, then the events. Nothing may crash;
// the file keeps its header and holds whole records after it (and the partial record it
// may have had at its end); the view counts the rows the file holds; and taking every
// change back gives the file as it was.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>

#include "platform/dos.h"
#include "platform/headless/headless_host.h"
#include "support/headless_machine.h"
#include "tables/tablekinds.h"
#include "tables/tableview.h"
#include "tables/tablewindow.h"
#include "textui/app.h"
#include "textui/stream.h"

namespace {

using namespace platform;

// The keys the view and its editor know; event bytes below 0x20 pick one of them,
// kClick takes the next two bytes as a cell between the menu bar and the status line,
// kRowKey the next byte as one of kRowKeys, and every other byte is typed. The delete
// question is answered by Enter, Esc, Tab or its letters like any other box.
constexpr KeyCode kKeys[] = {kbEnter, kbEsc, kbTab, kbShiftTab, kbUp, kbDown, kbLeft, kbRight, kbHome,
                             kbEnd, kbPgUp, kbPgDn, kbCtrlHome, kbCtrlEnd, kbCtrlPgUp, kbCtrlPgDn,
                             kbCtrlLeft, kbCtrlRight, kbIns, kbDel, kbBack, 0x1414, 0x1519, 0x1F13,
                             0x2004, 0x1205, 0x2D18, 0x1312, 0x2E03, 0x2207, 0x2F16};
constexpr std::uint8_t kClick = 0x1F;
constexpr KeyCode kRowKeys[] = {kbCtrlIns, kbCtrlDel, kbAltBack};
constexpr std::uint8_t kRowKey = 0x7F;

struct Workbench {
    testing_support::HeadlessMachine machine;
    std::unique_ptr<textui::TApplication> program;

    Workbench() {
        program = std::make_unique<textui::TApplication>();
        program->InitViews();
    }
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The actions pushed: at most one change of the file each.
std::size_t PushEvents(HeadlessHost& host, std::span<const std::uint8_t> events) {
    std::size_t actions = 0;
    for (std::size_t i = 0; i < events.size(); ++i, ++actions) {
        const std::uint8_t b = events[i];
        if (b == kClick && i + 2 < events.size()) {
            // The program's own menus and status line are not this target's (Alt-X there
            // would end the run with events left for the next input).
            const int column = events[i + 1] % TextScreen::kColumns;
            const int row = 1 + events[i + 2] % (TextScreen::kRows - 2);
            host.PushEvent(InputEvent::Mouse(InputEvent::Type::MouseDown, column, row, kMouseLeft));
            host.PushEvent(InputEvent::Mouse(InputEvent::Type::MouseUp, column, row, 0));
            i += 2;
        } else if (b == kRowKey && i + 1 < events.size()) {
            host.PushKey(kRowKeys[events[++i] % std::size(kRowKeys)]);
        } else if (b < std::size(kKeys)) {
            host.PushKey(kKeys[b]);
        } else {
            host.PushKey(b);
        }
    }
    InputEvent quit;
    quit.type = InputEvent::Type::Quit;
    host.PushEvent(quit);
    return actions;
}

std::size_t RecordBytes(std::size_t fileSize, const tables::TableKindInfo& kind) {
    return fileSize > kind.HeaderLength ? fileSize - kind.HeaderLength : 0;
}

// The header is as it was, and after it come whole records and, at the end, the partial
// record the file had (if it still has one).
void CheckFile(const std::string& before, const std::string& after, const tables::TableKindInfo& kind) {
    const std::size_t header = kind.HeaderLength;
    if (before.substr(0, header) != after.substr(0, std::min(before.size(), header))) std::abort();
    if (after == before) return;
    if (after.size() < header) std::abort();
    const std::size_t partial = RecordBytes(before.size(), kind) % kind.RecordSize;
    const std::size_t tail = RecordBytes(after.size(), kind) % kind.RecordSize;
    if (tail != 0 && (tail != partial || after.substr(after.size() - tail) != before.substr(before.size() - tail)))
        std::abort();
}

void CheckRowCount(const tables::TableView& view, const std::string& file, const tables::TableKindInfo& kind) {
    const std::size_t rows = std::min<std::size_t>(RecordBytes(file.size(), kind) / kind.RecordSize,
                                                   tables::TableView::kMaxLines);
    if (view.RowCount() != rows) std::abort();
}

tables::TableView* OpenTableView() {
    for (textui::TView* view : textui::TProgram::deskTop->SubViews())
        if (auto* window = dynamic_cast<tables::TableWindow*>(view)) return window->GetTableView();
    return nullptr;
}

// Alt-Backspace straight to the view, once for each change and once more for the row being
// edited.
void UndoAll(tables::TableView& view) {
    textui::TEvent undo;
    undo.what = textui::evKeyDown;
    undo.keyDown.keyCode = kbAltBack;
    for (std::size_t i = 0; i <= tables::UndoLog::kLevels; ++i) {
        textui::TEvent event = undo;
        view.HandleEvent(event);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Workbench workbench;
    if (size < 3) return 0;
    static constexpr tables::TableKind kKinds[] = {tables::tkGeneral, tables::tkTrafficLight, tables::tkMeasurement};
    const tables::TableKindInfo& kind = tables::KindInfo(kKinds[data[0] % 3]);
    const std::size_t length = std::min<std::size_t>((data[1] | data[2] << 8) % 4096, size - 3);
    const std::string before(reinterpret_cast<const char*>(data + 3), length);
    const std::filesystem::path file = workbench.machine.driveC() / "X.DAT";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << before;

    {
        textui::TDosStream stream("C:\\X.DAT", textui::stOpen);
        auto window = std::make_unique<tables::TableWindow>(textui::TRect(0, 0, 80, 23), "C:\\X.DAT", 1,
                                                            kind.RowTemplate, stream, kind.HeaderLength,
                                                            kind.ColumnCaption, 10);
        workbench.program->InsertWindow(std::move(window));
        const std::size_t actions =
            PushEvents(workbench.machine.host(), std::span(data + 3 + length, size - 3 - length));
        workbench.program->Run();
        CheckFile(before, ReadFile(file), kind);
        // The input may have closed the window already.
        if (tables::TableView* view = OpenTableView()) {
            CheckRowCount(*view, ReadFile(file), kind);
            // A file shorter than its header gets the header's room once a row is written.
            if (actions < tables::UndoLog::kLevels && before.size() >= kind.HeaderLength) {
                UndoAll(*view);
                if (ReadFile(file) != before) std::abort();
            }
        }
        // Close only what is still open, before the stream it writes through goes.
        for (textui::TView* view : textui::TProgram::deskTop->SubViews())
            if (auto* open = dynamic_cast<textui::TWindow*>(view)) open->Close();
        textui::TGroup::FlushDestroyed();
    }
    CheckFile(before, ReadFile(file), kind);
    return 0;
}
