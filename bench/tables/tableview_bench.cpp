// A general table of 65,535 rows (the most a table holds) in a general window: opening
// it, jumping to the last row and back, paging up, scrolling by one line, deleting and
// inserting its first row. The counters say how many rows each step reads from the file
// and how many lines it formats, and how much heap an open window holds or a row change
// leaves, for a small file and for the largest.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "support/headless_machine.h"
#include "tables/rowrecord.h"
#include "tables/tablewindow.h"
#include "textui/app.h"
#include "textui/stream.h"

namespace {

using namespace platform;
using tables::GeneralField;

constexpr int kLargestTable = 65535;

// A headless machine with the program and two general tables on its drive C:.
struct Workbench {
    testing_support::HeadlessMachine machine;
    std::unique_ptr<textui::TApplication> program;

    Workbench() {
        program = std::make_unique<textui::TApplication>();
        program->InitViews();
        WriteTable("SMALL.DAT", 100);
        WriteTable("LARGE.DAT", kLargestTable);
    }

    // Rows with a time, some inputs and a comment, so that every line has numbers to format.
    void WriteTable(const std::string& name, int rows) {
        std::ofstream out(machine.driveC() / name, std::ios::binary);
        out << tables::kGeneralTable.FileHeader;
        for (int i = 0; i < rows; ++i) {
            tables::GeneralRow row;
            row.SetValue(GeneralField::Cas, (i % 999) / 10.0);
            row.SetText(GeneralField::V1, i % 2 ? "1" : "0");
            row.SetValue(GeneralField::Sp, 2.5);
            row.SetText(GeneralField::Komentar, "korak " + std::to_string(i));
            out.write(reinterpret_cast<const char*>(row.bytes.data()), row.bytes.size());
        }
    }

    std::unique_ptr<tables::TableWindow> NewWindow(textui::TStream& stream) const {
        const tables::TableKindInfo& kind = tables::kGeneralTable;
        return std::make_unique<tables::TableWindow>(textui::TRect(0, 0, 80, 23), "C:\\LARGE.DAT", 1,
                                                     kind.RowTemplate, stream, kind.HeaderLength,
                                                     kind.ColumnCaption, 10);
    }
    void Press(KeyCode key) {
        textui::TEvent event;
        event.what = textui::evKeyDown;
        event.keyDown.keyCode = key;
        program->HandleEvent(event);
    }
};

Workbench& TheWorkbench() {
    static Workbench workbench;
    return workbench;
}

// An open window on the largest table, closed at the end of the benchmark.
class OpenTable {
public:
    explicit OpenTable(const char* file = "C:\\LARGE.DAT") : stream_(file, textui::stOpen) {
        window_ = TheWorkbench().program->InsertWindow(TheWorkbench().NewWindow(stream_));
        view_ = static_cast<tables::TableWindow*>(window_)->GetTableView();
    }
    ~OpenTable() {
        window_->Close();
        textui::TGroup::FlushDestroyed();
    }
    const tables::TableView& view() const { return *view_; }

    // Rows read and lines formatted per iteration since StartCounting, less the work
    // done untimed.
    void Count(benchmark::State& state, const tables::TableViewCounters& untimed = {}) {
        const auto& counters = view_->Counters();
        state.counters["rowsRead"] = benchmark::Counter(
            static_cast<double>(counters.rowsRead - rowsStart_ - untimed.rowsRead), benchmark::Counter::kAvgIterations);
        state.counters["linesFormatted"] =
            benchmark::Counter(static_cast<double>(counters.linesFormatted - linesStart_ - untimed.linesFormatted),
                               benchmark::Counter::kAvgIterations);
    }
    void StartCounting() {
        rowsStart_ = view_->Counters().rowsRead;
        linesStart_ = view_->Counters().linesFormatted;
    }

private:
    textui::TDosStream stream_;
    textui::TWindow* window_ = nullptr;
    tables::TableView* view_ = nullptr;
    std::uint64_t rowsStart_ = 0, linesStart_ = 0;
};

void BM_OpenWindow(benchmark::State& state) {
    Workbench& workbench = TheWorkbench();
    const std::string file = state.range(0) == kLargestTable ? "C:\\LARGE.DAT" : "C:\\SMALL.DAT";
    textui::TDosStream stream(file, textui::stOpen);
    double rowsRead = 0, heapHeld = 0;
    for (auto _ : state) {
        const std::size_t heapBefore = mallinfo2().uordblks;
        textui::TWindow* window = workbench.program->InsertWindow(workbench.NewWindow(stream));
        heapHeld = static_cast<double>(mallinfo2().uordblks - heapBefore);
        rowsRead = static_cast<double>(static_cast<tables::TableWindow*>(window)->GetTableView()->Counters().rowsRead);
        window->Close();
        textui::TGroup::FlushDestroyed();
    }
    state.counters["rowsRead"] = rowsRead;
    state.counters["heapBytes"] = heapHeld;
}
BENCHMARK(BM_OpenWindow)->Arg(100)->Arg(kLargestTable);

// Ctrl-PgDn to the last row, Ctrl-PgUp back to the first.
void BM_LastRowAndBack(benchmark::State& state) {
    OpenTable table;
    table.StartCounting();
    for (auto _ : state) {
        TheWorkbench().Press(kbCtrlPgDn);
        TheWorkbench().Press(kbCtrlPgUp);
    }
    table.Count(state);
}
BENCHMARK(BM_LastRowAndBack);

// PgUp from the end of the table; at its top the cursor goes back to the end untimed.
void BM_PageUp(benchmark::State& state) {
    OpenTable table;
    TheWorkbench().Press(kbCtrlPgDn);
    table.StartCounting();
    tables::TableViewCounters untimed;
    for (auto _ : state) {
        TheWorkbench().Press(kbPgUp);
        if (table.view().CurRow() == 0) {
            state.PauseTiming();
            const tables::TableViewCounters before = table.view().Counters();
            TheWorkbench().Press(kbCtrlPgDn);
            untimed.rowsRead += table.view().Counters().rowsRead - before.rowsRead;
            untimed.linesFormatted += table.view().Counters().linesFormatted - before.linesFormatted;
            state.ResumeTiming();
        }
    }
    table.Count(state, untimed);
}
BENCHMARK(BM_PageUp);

// Down on the bottom line of the view scrolls by one line.
void BM_ScrollOneLine(benchmark::State& state) {
    OpenTable table;
    TheWorkbench().Press(kbCtrlEnd);
    table.StartCounting();
    tables::TableViewCounters untimed;
    for (auto _ : state) {
        TheWorkbench().Press(kbDown);
        if (table.view().CurRow() + 1 >= kLargestTable) {
            state.PauseTiming();
            const tables::TableViewCounters before = table.view().Counters();
            TheWorkbench().Press(kbCtrlPgUp);
            TheWorkbench().Press(kbCtrlEnd);
            untimed.rowsRead += table.view().Counters().rowsRead - before.rowsRead;
            untimed.linesFormatted += table.view().Counters().linesFormatted - before.linesFormatted;
            state.ResumeTiming();
        }
    }
    table.Count(state, untimed);
}
BENCHMARK(BM_ScrollOneLine);

// Ctrl-Del on row 1, confirmed; Alt-Backspace puts the row back untimed.
void BM_DeleteFirstRow(benchmark::State& state) {
    Workbench& workbench = TheWorkbench();
    OpenTable table(state.range(0) == kLargestTable ? "C:\\LARGE.DAT" : "C:\\SMALL.DAT");
    double heapLeft = 0;
    for (auto _ : state) {
        const std::size_t heapBefore = mallinfo2().uordblks;
        workbench.machine.host().PushKey(kbEnter);  // Da
        workbench.Press(kbCtrlDel);
        state.PauseTiming();
        heapLeft = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(heapBefore);
        workbench.Press(kbAltBack);
        state.ResumeTiming();
    }
    state.counters["heapBytes"] = heapLeft;  // the undo entry, whatever the table's size
}
BENCHMARK(BM_DeleteFirstRow)->Arg(100)->Arg(kLargestTable)->Unit(benchmark::kMillisecond);

// Ctrl-Ins on row 1 of a table one row short of the most; Alt-Backspace takes it back untimed.
void BM_InsertFirstRow(benchmark::State& state) {
    Workbench& workbench = TheWorkbench();
    OpenTable table;
    workbench.machine.host().PushKey(kbEnter);
    workbench.Press(kbCtrlDel);  // room for one row
    for (auto _ : state) {
        workbench.Press(kbCtrlIns);
        state.PauseTiming();
        workbench.Press(kbAltBack);
        state.ResumeTiming();
    }
    workbench.Press(kbAltBack);
}
BENCHMARK(BM_InsertFirstRow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
