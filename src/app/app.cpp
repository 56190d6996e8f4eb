#include "app/app.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "app/help.h"
#include "app/opentable.h"
#include "app/shutdown.h"
#include "app/wiring.h"
#include "card/card.h"
#include "card/ticks.h"
#include "display/graphics.h"
#include "platform/adapter.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "runner/measurementpoints.h"
#include "runner/runner.h"
#include "tables/tablewindow.h"
#include "textui/msgbox.h"

namespace app {
using namespace textui;

// Selects the stream that StartTable runs; tkNone means there is no table to start, and
// RunWorkbench sets it again before each session.
tables::TableKind TableKind = tables::tkNone;
std::string CurrentFileName = " ";

namespace {

bool running = false;

struct RunningTable {
    RunningTable() { running = true; }
    ~RunningTable() { running = false; }
};

// Entries 64-71 serve the help window, after the framework's 63.
constexpr std::array<std::string_view, 3> kHelpWindowColors = {
    "\x37\x3F\x3A\x13\x13\x30\x3E\x1E",  // colour
    "\x07\x0F\x07\x70\x70\x07\x0F\x70",  // black-and-white
    "\x07\x0F\x07\x70\x70\x07\x0F\x70",  // monochrome
};

}  // namespace

void ErrorBox(std::string_view text, std::uint16_t helpCtx) { MessageBox(text, mfError | mfOKButton, helpCtx); }

CardProgrammerApp::CardProgrammerApp() {
    // appPalette is set before each base call so that the framework's colours and the help
    // window's belong to the same palette. Its values also index the arrays, so apColor to
    // apMonochrome must stay within 0 to 2. The loop leaves appPalette at its last value, hence
    // the choice by adapter after it.
    for (int p = apColor; p <= apMonochrome; ++p) {
        appPalette = p;
        palettes_[static_cast<std::size_t>(p)] =
            std::string(TApplication::GetPalette()) + std::string(kHelpWindowColors[static_cast<std::size_t>(p)]);
    }
    // A monochrome card shows the text screen in the monochrome palette.
    appPalette = platform::InstalledAdapter() == platform::DisplayAdapter::HerculesMono ? apMonochrome : apColor;
    // Right and middle clicks do nothing anywhere, not even on the status line or in a menu.
    actingMouseButtons = mbLeftButton;
    // Comes after the palettes are filled, since drawing may ask for them, and before the
    // greeting, which needs a desktop to appear on.
    InitViews();
    MessageBox("\x03" "DRONVIK\r"
               "\x03" "Programiranje vmesniške kartice\r"
               "\x03" "s sekvenčnimi tabelami.\r"
               "\x03" "F1 tabela, F2 semafor, F9 pomoč"_cp,
               mfInformation | mfOKButton);
}

CardProgrammerApp::~CardProgrammerApp() = default;

TPalette CardProgrammerApp::GetPalette() const { return palettes_[static_cast<std::size_t>(appPalette)]; }

std::unique_ptr<TMenuBar> CardProgrammerApp::InitMenuBar(TRect r) {
    r.b.y = r.a.y + 1;
    auto menu = NewMenu(
        NewSubMenu("~D~ronvik", hcDronvikMenu,
                   NewMenu(NewItem("~P~rogramska tabela", "F1", platform::kbF1, cmOpenGeneral, hcGeneralTable))),
        NewSubMenu("~S~emafor", hcTrafficLightMenu,
                   NewMenu(NewItem("~P~rogramska tabela semafor", "F2", platform::kbF2, cmOpenTrafficLight,
                                   hcTrafficLightTable),
                           NewLine(),
                           NewItem("~P~riključitev žarnic semaforja"_cp, "F10", platform::kbF10, cmShowWiring,
                                   hcWiring))),
        NewSubMenu("~M~eritve", hcNoContext,
                   NewMenu(NewItem("~P~rogramska tabela meritve", "", 0, cmOpenMeasurement, hcMeasurementTable))),
        NewSubMenu("~O~kno", hcNoContext,
                   NewMenu(NewItem("~S~tran", "Alt-F1", platform::kbAltF1, cmNext, hcNoContext),
                           NewItem("~Z~oom", "Alt-F2", platform::kbAltF2, cmZoom, hcNoContext),
                           NewItem("~P~oravnaj", "Alt-F3", platform::kbAltF3, cmTile, hcNoContext))),
        NewSubMenu("~S~tart program", hcNoContext,
                   NewMenu(NewItem("~S~tart programske tabele", "F8", platform::kbF8, cmStartTable, hcStartTable))),
        NewSubMenu("~K~onec", hcQuit, NewMenu(NewItem("~K~onec ALT-X", "", platform::kbAltX, cmQuit, hcQuit))));
    return std::make_unique<TMenuBar>(r, std::move(menu));
}

std::unique_ptr<TStatusLine> CardProgrammerApp::InitStatusLine(TRect r) {
    // Keeps just the bottom row of the given rectangle.
    r.a.y = r.b.y - 1;
    std::vector<TStatusDef> defs;
    // The range 0 to 0xFFFF covers every 16-bit help context, so one set of keys serves the whole
    // program.
    defs.push_back(NewStatusDef(0, 0xFFFF,
                                {NewStatusKey("~F9~ Pomoč"_cp, platform::kbF9, cmHelp),
                                 NewStatusKey("~F8~ Startanje programa", platform::kbF8, cmStartTable),
                                 NewStatusKey("~Alt-F3~ Zapri in shrani programsko tabelo", platform::kbAltF3, cmClose),
                                 NewStatusKey("~Alt-X~ Konec", platform::kbAltX, cmQuit)}));
    return std::make_unique<TStatusLine>(r, std::move(defs));
}

void CardProgrammerApp::OutOfMemory() { ErrorBox("Premalo spomina za dokoncanje operacije."); }

void CardProgrammerApp::GetEvent(TEvent& event) {
    TApplication::GetEvent(event);
    // Help is dealt with as the event is fetched, before it is dispatched, using the help context
    // current at that moment.
    HandleHelpCommand(event, GetHelpCtx());
}

void CardProgrammerApp::HandleEvent(TEvent& event) {
    TApplication::HandleEvent(event);
    if (event.what == evKeyDown && event.keyDown.keyCode == kbSaveAndStart) {
        ClearEvent(event);
        return SaveAndStartTable();
    }
    if (event.what != evCommand) return;
    switch (event.message.command) {
    case cmTile: deskTop->Tile(deskTop->GetExtent()); break;
    case cmStartTable: StartTable(); break;
    case cmShowWiring: ShowWiringDialog(); break;
    case cmOpenGeneral: OpenTable(*this, tables::tkGeneral); break;
    case cmOpenTrafficLight: OpenTable(*this, tables::tkTrafficLight); break;
    case cmOpenMeasurement: OpenTable(*this, tables::tkMeasurement); break;
    default: return;
    }
    ClearEvent(event);
}

// A measurement run keeps its points in a file of their own beside its table, numbered on
// from the last, so that no run replaces another's.
CardProgrammerApp::PointsNotice CardProgrammerApp::RunMeasurement() {
    const std::string& tableName = MeasurementFileName;
    const std::string folder = tableName.substr(0, tableName.find_last_of('\\') + 1);
    const auto table = platform::dos::HostPath(tableName);
    std::string problem;
    runner::PointsBesideTable file;
    const bool begun = table && file.Begin(table->string(), runner::CsvStyleOfEnvironment(), problem);
    platform::Host& host = platform::TheHost();
    platform::PortBus& card = host.Ports();
    runner::MeasurementPoints points(card, [&file](const runner::MeasuredPoint& point) { file.Add(point); });
    host.SetPorts(&points);
    points.Start();
    runner::RunMeasurementTable(MeasurementStream);
    host.SetPorts(&card);
    const auto saved = begun ? file.Finish(problem) : std::nullopt;
    if (!saved) return {std::string("Točk meritve ni bilo mogoče shraniti v "_cp) + folder, mfError | mfOKButton};
    // The name on a line of its own: a numbered name that follows the folder on one line
    // would be broken in the middle once the number grows long.
    return {std::string("Točke meritve so v datoteki "_cp) + folder + '\r' +
                std::filesystem::path(*saved).filename().string(),
            mfInformation | mfOKButton};
}

TDosStream& CardProgrammerApp::StreamOf(tables::TableKind kind) {
    switch (kind) {
    case tables::tkTrafficLight: return TrafficLightStream;
    case tables::tkMeasurement: return MeasurementStream;
    // tkNone lands here too and gets the general table's stream, so callers must rule it out
    // themselves, as StartTable does.
    default: return GeneralStream;
    }
}

std::string& CardProgrammerApp::FileNameOf(tables::TableKind kind) {
    switch (kind) {
    case tables::tkTrafficLight: return TrafficLightFileName;
    case tables::tkMeasurement: return MeasurementFileName;
    default: return GeneralFileName;
    }
}

void CardProgrammerApp::StartTable() {
    // A kind whose last open failed at the file has no table to run either.
    if (TableKind == tables::tkNone || StreamOf(TableKind).status == stInitError) {
        ErrorBox("PRED ZAGONOM PROCESA, ODPRI PROGRAMSKO TABELO !");
        return;
    }
    if (LowestFreeWindowNumber() != 1) {
        // The box's text is fixed; its help says which window to close and how.
        ErrorBox("Shrani programsko tabelo  s pritiskom na tipko <Alt-F3>, nato startaj program s tipko < F8 > !",
                 hcStartRefused);
        return;
    }
    card::RunTicks = 0;
    PointsNotice pointsNotice;
    {
        const RunningTable run;
        switch (TableKind) {
        case tables::tkGeneral: runner::RunGeneralTable(GeneralStream); break;
        case tables::tkTrafficLight: runner::RunTrafficLightTable(TrafficLightStream); break;
        case tables::tkMeasurement: pointsNotice = RunMeasurement(); break;
        default: return;
        }
    }
    // The run had the screen and the keyboard to itself.
    InitEvents();
    RedrawAll();
    OpenTableWindow(*this, TableKind);
    if (!pointsNotice.text.empty()) MessageBox(pointsNotice.text, pointsNotice.boxFlags);
}

bool TableRunning() { return running; }

void CardProgrammerApp::SaveAndStartTable() {
    if (auto* window = dynamic_cast<tables::TableWindow*>(deskTop->current)) {
        window->Close();
        const auto open = deskTop->SubViews();
        if (std::find(open.begin(), open.end(), window) != open.end()) return;  // it would not close
    }
    StartTable();
}

// Finds the smallest number from 1 to 30 that no selectable desktop window carries: with 1, 2 and
// 4 open it gives 3. Returns 0 when all are taken. Slot 0 of the array stays unused so that
// numbers index it directly.
int LowestFreeWindowNumber() {
    std::array<bool, 31> used{};
    for (TView* view : TProgram::deskTop->SubViews()) {
        auto* window = dynamic_cast<TWindow*>(view);
        if (window && (window->options & ofSelectable) && window->number >= 1 && window->number <= 30)
            used[static_cast<std::size_t>(window->number)] = true;
    }
    for (int n = 1; n <= 30; ++n)
        if (!used[static_cast<std::size_t>(n)]) return n;
    return 0;
}

int RunWorkbench() {
    display::InitDisplay();
    card::InitCardDriver();
    runner::InitRunners();
    TableKind = tables::tkNone;
    CurrentFileName = " ";
    // The tick handler is in place before the application exists and is removed after the inner
    // block has destroyed it, so ticks run for the application's whole life.
    TickHandlerInstallation ticks;
    {
        CardProgrammerApp application;
        application.Run();
    }
    ticks.Remove();
    platform::dos::ChDir("C:\\DRONVIK");
    return 0;
}

}  // namespace app
