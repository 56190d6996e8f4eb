#pragma once
// The points of a measurement run, for the CSV file beside its table: the tap sits between
// the host and the card for the run, and every A/D reading is a point. The workbench and
// `dronvik run` both use it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ports.h"

namespace runner {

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

}  // namespace runner
