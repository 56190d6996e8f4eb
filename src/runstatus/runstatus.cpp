/*
 * Keeps one status for the running table, which the setters fill and the panel reads by reference.
 * A new row clears what belonged to the one before. The list of nearby rows is built on demand and
 * kept until the row number changes.
 */
#include "runstatus/runstatus.h"

#include <algorithm>
#include <utility>

namespace runner {
namespace {

RunStatus status;
std::function<std::optional<std::string>(int)> rowReader;
std::vector<ListedRow> listedRows;
int listedFor = 0;  // the row `listedRows` were read around, 0 for none

}  // namespace

const RunStatus& CurrentRunStatus() { return status; }

const std::vector<ListedRow>& RowsAroundRunningRow() {
    // Before the first row both numbers are 0, so the list stays empty and the reader is not
    // called.
    if (!status.running || status.row == listedFor) return listedRows;
    listedFor = status.row;
    listedRows.clear();
    // At row 5 this tries rows 4 to 7, at row 1 rows 1 to 3.
    for (int row = std::max(status.row - 1, 1); row <= status.row + 2; ++row) {
        if (row == status.row) {
            listedRows.push_back({row, status.comment});
        } else if (auto comment = rowReader ? rowReader(row) : std::nullopt) {
            listedRows.push_back({row, *comment});
        } else if (row > status.row) {
            // A gap after the running row is the file's end; one before it is just left out.
            break;
        }
    }
    return listedRows;
}

// The reader is kept here, so it may be set before the run begins.
void BeginRunStatus() {
    status = RunStatus{};
    status.running = true;
    listedRows.clear();
    listedFor = 0;
}

void EndRunStatus() {
    status = RunStatus{};
    rowReader = nullptr;
    listedRows.clear();
    listedFor = 0;
}

void SetStatusRowReader(std::function<std::optional<std::string>(int row)> reader) { rowReader = std::move(reader); }

void SetStatusRow(int row, std::string_view comment) {
    status.row = row;
    status.comment.assign(comment);
    status.inputs.reset();
    status.analogWindow.reset();
    status.ticksLeft.reset();
    status.rowErrorCauses.clear();
}

void SetStatusInputCondition(std::uint8_t mask, std::uint8_t care) {
    status.inputs = RunStatus::InputCondition{mask, care};
}

void SetStatusAnalogWindow(double low, double high, double reading) {
    status.analogWindow = RunStatus::AnalogWindow{low, high, reading};
}

void SetStatusTicksLeft(std::uint32_t ticks) { status.ticksLeft = ticks; }

void ClearStatusTicksLeft() { status.ticksLeft.reset(); }

void SetStatusStopping() { status.stopping = true; }
void SetStatusStopHint(std::string_view hint) { status.stopHint = hint; }

void SetStatusRowError(std::vector<std::string> causes) { status.rowErrorCauses = std::move(causes); }

void ClearStatusRowError() { status.rowErrorCauses.clear(); }

}  // namespace runner
