// Random keys and clicks into a table window on a file of random bytes. Input: one byte
// for the kind, two for the file length, the file, then the events. Nothing may crash,
// and the file may change only by whole records after its header.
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
#include "tables/tablewindow.h"
#include "textui/app.h"
#include "textui/stream.h"

namespace {

using namespace platform;

// The keys the view and its editor know; event bytes below 0x20 pick one of them,
// kClick takes the next two bytes as a cell below the menu bar, and every other byte is
// typed.
constexpr KeyCode kKeys[] = {kbEnter, kbEsc, kbTab, kbShiftTab, kbUp, kbDown, kbLeft, kbRight, kbHome,
                             kbEnd, kbPgUp, kbPgDn, kbCtrlHome, kbCtrlEnd, kbCtrlPgUp, kbCtrlPgDn,
                             kbCtrlLeft, kbCtrlRight, kbIns, kbDel, kbBack, 0x1414, 0x1519, 0x1F13,
                             0x2004, 0x1205, 0x2D18, 0x1312, 0x2E03, 0x2207, 0x2F16};
constexpr std::uint8_t kClick = 0x1F;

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

void PushEvents(HeadlessHost& host, std::span<const std::uint8_t> events) {
    for (std::size_t i = 0; i < events.size(); ++i) {
        const std::uint8_t b = events[i];
        if (b == kClick && i + 2 < events.size()) {
            // Below the menu bar: the program's own menus are not this target's.
            const int column = events[i + 1] % TextScreen::kColumns;
            const int row = 1 + events[i + 2] % (TextScreen::kRows - 1);
            host.PushEvent(InputEvent::Mouse(InputEvent::Type::MouseDown, column, row, kMouseLeft));
            host.PushEvent(InputEvent::Mouse(InputEvent::Type::MouseUp, column, row, 0));
            i += 2;
        } else if (b < std::size(kKeys)) {
            host.PushKey(kKeys[b]);
        } else {
            host.PushKey(b);
        }
    }
    InputEvent quit;
    quit.type = InputEvent::Type::Quit;
    host.PushEvent(quit);
}

// The file grew by whole records or not at all, and nothing before the rows changed.
void CheckFile(const std::string& before, const std::string& after, const tables::TableKindInfo& kind) {
    if (after.size() < before.size()) std::abort();
    const std::size_t header = kind.HeaderLength;
    if (before.substr(0, header) != after.substr(0, std::min(before.size(), header))) std::abort();
    if (after.size() != before.size() && (after.size() < header || (after.size() - header) % kind.RecordSize != 0))
        std::abort();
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
        PushEvents(workbench.machine.host(), std::span(data + 3 + length, size - 3 - length));
        workbench.program->Run();
        // The input may have closed the window already: close only what is still open,
        // before the stream it writes through goes.
        for (textui::TView* view : textui::TProgram::deskTop->SubViews())
            if (auto* open = dynamic_cast<textui::TWindow*>(view)) open->Close();
        textui::TGroup::FlushDestroyed();
    }
    CheckFile(before, ReadFile(file), kind);
    return 0;
}
