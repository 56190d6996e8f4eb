#include "runner/measurementpoints.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "card/card.h"
#include "platform/host.h"

namespace runner {

namespace fs = std::filesystem;

std::uint8_t MeasurementPoints::In(std::uint16_t port) {
    const std::uint8_t value = card_.In(port);
    if (port == card::kPortAnalogIn) points_.push_back({platform::TheHost().NowMs() - startMs_, value, dac_});
    return value;
}

void MeasurementPoints::Out(std::uint16_t port, std::uint8_t value) {
    card_.Out(port, value);
    if (port == card::kPortAnalogOut) dac_ = value;
}

void MeasurementPoints::Start() {
    startMs_ = platform::TheHost().NowMs();
    points_.clear();
}

bool MeasurementPoints::WriteCsv(const std::string& hostPath) const {
    std::string csv = "time,adc,dac\n";
    for (const Point& point : points_) {
        char line[64];
        std::snprintf(line, sizeof line, "%.3f,%.2f,%.2f\n", point.ms / 1000.0, card::ByteToVolts(point.adc),
                      card::ByteToVolts(point.dac));
        csv += line;
    }
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(csv.data(), static_cast<std::streamsize>(csv.size()));
    out.close();
    return static_cast<bool>(out);
}

std::string MeasurementCsvPath(const std::string& tablePath) {
    fs::path path(tablePath);
    const std::string extension = path.extension().string();
    path.replace_extension(extension == ".dat" ? ".csv" : ".CSV");
    return path.string();
}

}  // namespace runner
