#pragma once
// The table tools of the command line, for teachers preparing tables away from the
// workbench:
//   dronvik dump FILE                 a table as text (docs/tabletext.md)
//   dronvik load TEXT FILE            the table file back from its text
//   dronvik check FILE                what would go wrong on the card, by row
//   dronvik run FILE [--for SECONDS] [--inputs HEX] [--adc VOLTS] [--stop-at SECONDS]
//               [--log FILE] [--trace FILE]
//                                     a headless run on the simulated card in virtual time,
//                                     one CSV line per executed row
// FILE and TEXT are paths of the host. A run is stopped by a key at --stop-at, else at
// --for (10 s), and then executes the end row as the workbench does. --trace writes the
// card's accesses (docs/cardtrace.md). A measurement run also leaves its points beside
// the table (MeasurementPoints below).
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ports.h"

namespace app {

// The first argument names one of the tools.
bool IsTableCommand(std::string_view word);

// `args` starts with the tool's name. Exit code: 0 done (a clean table for check),
// 1 check found something, 2 bad usage or a file that cannot be read or written.
int RunTableCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The points of a measurement run, for the CSV file beside its table: it sits between
// the host and the card for the run, and every A/D reading is a point.
class MeasurementPoints final : public platform::PortBus {
public:
    explicit MeasurementPoints(platform::PortBus& card) : card_(card) {}
    std::uint8_t In(std::uint16_t port) override;
    void Out(std::uint16_t port, std::uint8_t value) override;

    // Time 0 of the points is now; points of an earlier run are dropped.
    void Start();
    // "time,adc,dac" and one line per point: seconds, A/D volts, D/A volts. The file is
    // replaced whole; false when it cannot be written.
    bool WriteCsv(const std::string& hostPath) const;

private:
    struct Point {
        std::uint32_t ms;
        std::uint8_t adc, dac;
    };
    platform::PortBus& card_;
    std::uint32_t startMs_ = 0;
    std::uint8_t dac_ = 0;  // the converter starts at 0 V
    std::vector<Point> points_;
};

// Beside the table, with its name: KRIVULJA.DAT gives KRIVULJA.CSV.
std::string MeasurementCsvPath(const std::string& tablePath);

}  // namespace app
