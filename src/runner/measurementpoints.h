#pragma once
// The points of a measurement run: the tap sits between the host and the card for the
// run, and every A/D reading is a point. The workbench and `dronvik run` both use it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports.h"
#include "runner/csv.h"

namespace runner {

struct MeasuredPoint {
    std::uint32_t ms;  // from the start of the run
    std::uint8_t adc, dac;
};

// "time [s],adc [V],dac [V]" and one line per point: seconds, A/D volts, D/A volts.
std::string PointsCsv(const std::vector<MeasuredPoint>& points, const CsvStyle& style);

class MeasurementPoints final : public platform::PortBus {
public:
    explicit MeasurementPoints(platform::PortBus& card) : card_(card) {}
    std::uint8_t In(std::uint16_t port) override;
    void Out(std::uint16_t port, std::uint8_t value) override;

    // Time 0 of the points is now; points of an earlier run are dropped.
    void Start();
    const std::vector<MeasuredPoint>& Points() const { return points_; }

private:
    platform::PortBus& card_;
    std::uint32_t startMs_ = 0;
    std::uint8_t dac_ = 0;  // the converter starts at 0 V
    std::vector<MeasuredPoint> points_;
};

// Each run's points go to a file of their own beside the table, numbered on from the
// highest number there: KRIVULJA.DAT gives KRIVULJA-001.CSV, then KRIVULJA-002.CSV, ...
// No file is ever replaced. The host path written, or nothing with `problem` set (a
// file begun is removed again).
std::optional<std::string> SavePointsBesideTable(const std::string& tableHostPath, const std::string& csv,
                                                 std::string& problem);

}  // namespace runner
