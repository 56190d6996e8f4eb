#pragma once
// The points of a measurement run: the tap sits between the host and the card for the
// run, and every A/D reading is a point, handed on as it comes so that a run of any length
// holds none of them. The workbench and `dronvik run` both use it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/hostfile.h"
#include "platform/ports.h"
#include "runner/csv.h"

namespace runner {

struct MeasuredPoint {
    std::uint32_t ms;  // from the start of the run
    std::uint8_t adc, dac;
};

using PointSink = std::function<void(const MeasuredPoint&)>;

// "time [s],adc [V],dac [V]", then one line per point: seconds, A/D volts, D/A volts.
std::string PointsCsvHeader(const CsvStyle& style);
std::string PointCsvLine(const MeasuredPoint& point, const CsvStyle& style);

class MeasurementPoints final : public platform::PortBus {
public:
    MeasurementPoints(platform::PortBus& card, PointSink sink) : card_(card), sink_(std::move(sink)) {}
    std::uint8_t In(std::uint16_t port) override;
    void Out(std::uint16_t port, std::uint8_t value) override;

    // Time 0 of the points is now.
    void Start();

private:
    platform::PortBus& card_;
    PointSink sink_;
    std::uint32_t startMs_ = 0;
    std::uint8_t dac_ = 0;  // the converter starts at 0 V
};

// Each run's points go to a file of their own beside the table, numbered on from the
// highest number there: KRIVULJA.DAT gives KRIVULJA-001.CSV, then KRIVULJA-002.CSV, ...
// No file is ever replaced. The points are written out as they come, about once a second
// of the run, so that a program killed mid-run keeps those written.
class PointsBesideTable {
public:
    // Makes the file and writes its header; false with `problem` set.
    bool Begin(const std::string& tableHostPath, const CsvStyle& style, std::string& problem);
    void Add(const MeasuredPoint& point);
    // The host path written, or nothing with `problem` set (the file begun is removed again).
    std::optional<std::string> Finish(std::string& problem);

private:
    std::filesystem::path folderPath_;
    platform::files::Place folder_;
    std::string name_;
    CsvStyle style_;
    std::optional<platform::files::AppendStream> stream_;
};

}  // namespace runner
