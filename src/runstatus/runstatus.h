#pragma once
// Where a running table is and what holds it there, for the simulated card's panel. The
// runners write it as they go; nothing in a run ever reads it back.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

struct RunStatus {
    // The row's input test: inputs whose `care` bit is set must equal their `mask` bit.
    struct InputCondition {
        std::uint8_t mask = 0, care = 0;  // bit k-1 = input k
    };
    // The row's A/D window test and the reading it was made with.
    struct AnalogWindow {
        double low = 0, high = 0;
        double reading = 0;
    };

    bool running = false;
    int row = 0;           // RowCounter of the row in the buffer
    std::string comment;   // its KOMENTAR, code page 852
    std::optional<InputCondition> inputs;
    std::optional<AnalogWindow> analogWindow;
    std::optional<std::uint32_t> ticksLeft;  // of the row's timed phase
    bool stopping = false;  // a key was pressed: the run stops after the row in progress
    // While an erroneous row waits for the key that goes on: what was wrong, a line a field.
    std::vector<std::string> rowErrorCauses;
    std::string stopHint;   // why, when not for a key: shown in place of the time left
};

const RunStatus& CurrentRunStatus();
// What the key does while an erroneous row waits for it, where the row's causes are shown.
inline constexpr std::string_view kRowErrorKey = "PRITISNI TIPKO ZA KONEC";

// A row of the table near the running one, for the panel's list.
struct ListedRow {
    int row = 0;          // position in the file, from 1
    std::string comment;  // code page 852
    bool operator==(const ListedRow&) const = default;
};
// The row before the running one, the running one (with the comment the run shows for
// it) and the two after it, as far as the file holds them; empty while no table runs.
const std::vector<ListedRow>& RowsAroundRunningRow();

// What the runners call.
void BeginRunStatus();  // a run starts: running, no row yet
void EndRunStatus();    // the run is over
// A new row: its conditions and timed phase are cleared until set again.
void SetStatusRow(int row, std::string_view comment);
void SetStatusInputCondition(std::uint8_t mask, std::uint8_t care);
void SetStatusAnalogWindow(double low, double high, double reading);
void SetStatusTicksLeft(std::uint32_t ticks);
void ClearStatusTicksLeft();
void SetStatusStopping();  // for the rest of the run
void SetStatusRowError(std::vector<std::string> causes);  // until cleared or the next row
void ClearStatusRowError();
// The run stops for a reason of its own (the board fails): `hint` stays on the hint line.
void SetStatusStopHint(std::string_view hint);
// How to read the comment of a row of the running table's file (nothing past its end);
// asked only when the list above is, and at most once a row.
void SetStatusRowReader(std::function<std::optional<std::string>(int row)> reader);

}  // namespace runner
