#pragma once
// The application: the one CardProgrammerApp with its menus, status line and commands, the
// shell state, and the program's run from start-up to the end in C:\DRONVIK.
#include <array>
#include <cstdint>
#include <string>

#include "platform/keys.h"
#include "tables/tablekinds.h"
#include "textui/app.h"
#include "textui/stream.h"

namespace app {

// The program's commands (the framework's own are used as they are).
inline constexpr std::uint16_t cmOpenGeneral = 562, cmStartTable = 563, cmOpenTrafficLight = 565,
                               cmShowWiring = 566, cmOpenMeasurement = 574;

// Help contexts of the menus, items and dialogs.
inline constexpr std::uint16_t hcGeneralTable = 1, hcStartTable = 2, hcTrafficLightTable = 3,
                               hcWiring = 5, hcDronvikMenu = 6, hcTableFileDialog = 7,
                               hcQuit = 8, hcTrafficLightMenu = 9;
// F9 on a table cell explains the columns of the table's kind.
inline constexpr std::uint16_t hcMeasurementTable = 10;
// F9 in the box that refuses F8 while table window 1 is open.
inline constexpr std::uint16_t hcStartRefused = 30;
// The key that saves the active table and runs (no menu item or status key shows it).
inline constexpr platform::KeyCode kbSaveAndStart = 0x6500;  // Ctrl-F8

// Shell state: the kind of the last successful open, and the file last chosen (" " until then).
extern tables::TableKind TableKind;
extern std::string CurrentFileName;
inline constexpr std::size_t kCurrentFileNameMax = 79;

// One stream per kind, open on the file of the kind's last successful open; the kind's
// window edits through it and its runner reads from it. Each keeps the name it was opened
// under: the file last chosen may since be another kind's, or one that was refused.
struct TableStreams {
    textui::TDosStream GeneralStream;
    textui::TDosStream TrafficLightStream;
    textui::TDosStream MeasurementStream;
    std::string GeneralFileName = " ";
    std::string TrafficLightFileName = " ";
    std::string MeasurementFileName = " ";
};

// The streams are the first base: built before the desktop and gone only after it, so
// every table window still writes its last row through its stream as the program ends.
class CardProgrammerApp : public TableStreams, public textui::TApplication {
public:
    CardProgrammerApp();
    ~CardProgrammerApp() override;

    void GetEvent(textui::TEvent& event) override;
    textui::TPalette GetPalette() const override;
    void HandleEvent(textui::TEvent& event) override;
    std::unique_ptr<textui::TMenuBar> InitMenuBar(textui::TRect r) override;
    std::unique_ptr<textui::TStatusLine> InitStatusLine(textui::TRect r) override;
    void OutOfMemory() override;

    textui::TDosStream& StreamOf(tables::TableKind kind);
    // The DOS name the kind's stream was opened under.
    std::string& FileNameOf(tables::TableKind kind);

private:
    void StartTable();
    // Ctrl-F8: the active table window closes as with Alt-F3, its row written, and F8 follows.
    void SaveAndStartTable();
    // For a box once the desktop is back: where the run's points went, or that they could
    // not be kept.
    struct PointsNotice {
        std::string text;
        std::uint16_t boxFlags = 0;
    };
    PointsNotice RunMeasurement();

    // The framework's 63 entries of each palette, then the help window's 8.
    std::array<std::string, 3> palettes_;
};

// The program's messages: an "Error" box with one "O~K~" button.
void ErrorBox(std::string_view text, std::uint16_t helpCtx = textui::hcNoContext);

// Whether a table is running (F8 until the run is over).
bool TableRunning();

// 1..30: the lowest window number no window on the desktop holds; 0 when all are taken.
int LowestFreeWindowNumber();

// The whole program on the current host: modules, tick handler, the application's event
// loop until Alt-X, shutdown. Returns the exit code.
int RunWorkbench();

}  // namespace app
