/*
 * Records each analog reading of a run and saves the points as a numbered CSV file.
 * MeasurementPoints passes port traffic on to the card, remembers the last D/A value written and
 * adds a point whenever the A/D port is read. Start sets time zero and empties the list;
 * afterwards PointsCsv turns the points into text and SavePointsBesideTable writes that text under
 * a free number.
 */
#include "runner/measurementpoints.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "card/card.h"
#include "platform/file.h"
#include "platform/host.h"

namespace runner {

namespace fs = std::filesystem;

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The number of a points file of `stem` ("KRIVULJA-007.CSV" gives 7), 0 for other names.
unsigned PointsNumber(std::string_view name, std::string_view stem) {
    // The 6 is the dash, at least one digit and ".csv". For "KRIVULJA-007.CSV" the stem takes 8 of
    // 16 characters, which leaves 16 - 8 - 5 = 3 digits, "007".
    if (name.size() < stem.size() + 6 || !SameIgnoringCase(name.substr(0, stem.size()), stem) ||
        name[stem.size()] != '-' || !SameIgnoringCase(name.substr(name.size() - 4), ".csv"))
        return 0;
    const std::string_view digits = name.substr(stem.size() + 1, name.size() - stem.size() - 5);
    unsigned number = 0;
    for (char c : digits) {
        // Checked before multiplying, so the number stays at or below 999,999,999 and cannot
        // overflow.
        if (c < '0' || c > '9' || number > 99'999'999) return 0;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    return number;
}

unsigned HighestPointsNumber(const fs::path& folder, std::string_view stem) {
    unsigned highest = 0;
    std::error_code error;
    // The error_code overloads do not throw: a folder that cannot be read ends the loop, and the
    // highest number so far, perhaps 0, is returned.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        highest = std::max(highest, PointsNumber(it->path().filename().string(), stem));
    return highest;
}

// Points are timed by the run's clock, which a pause holds.
std::uint32_t ProgramMs() { return static_cast<std::uint32_t>(platform::TheHost().ProgramMicros() / 1000); }

}  // namespace

std::uint8_t MeasurementPoints::In(std::uint16_t port) {
    const std::uint8_t value = card_.In(port);
    // The time is taken after the card has answered. The unsigned difference stays right even if
    // the millisecond count wraps between Start and here.
    if (port == card::kPortAnalogIn) points_.push_back({ProgramMs() - startMs_, value, dac_});
    return value;
}

void MeasurementPoints::Out(std::uint16_t port, std::uint8_t value) {
    card_.Out(port, value);
    if (port == card::kPortAnalogOut) dac_ = value;
}

void MeasurementPoints::Start() {
    startMs_ = ProgramMs();
    // dac_ is kept, so the new run's points carry the last value written until the next write.
    points_.clear();
}

std::string PointsCsv(const std::vector<MeasuredPoint>& points, const CsvStyle& style) {
    const char s = style.separator;
    std::string csv = style.FileStart() + "time [s]" + s + "adc [V]" + s + "dac [V]\n";
    for (const MeasuredPoint& point : points)
        csv += style.Number(point.ms / 1000.0, 3) + s + style.Number(card::ByteToVolts(point.adc), 2) + s +
               style.Number(card::ByteToVolts(point.dac), 2) + '\n';
    return csv;
}

std::optional<std::string> SavePointsBesideTable(const std::string& tableHostPath, const std::string& csv,
                                                 std::string& problem) {
    const fs::path table(tableHostPath);
    const std::string stem = table.stem().string();
    const bool lowerCase = table.extension() == ".dat";
    for (unsigned number = HighestPointsNumber(table.parent_path(), stem) + 1;; ++number) {
        char suffix[32];
        // Three digits are a minimum: 7 gives -007, 1000 gives -1000.
        std::snprintf(suffix, sizeof suffix, lowerCase ? "-%03u.csv" : "-%03u.CSV", number);
        const fs::path path = table.parent_path() / (stem + suffix);
        // O_EXCL: a file that another run made meanwhile is never overwritten.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            problem = "cannot write " + path.string() + ": " + std::strerror(errno);
            return std::nullopt;
        }
        const bool written = platform::WriteAll(fd, csv) == 0 && ::fsync(fd) == 0;
        // Saved now because close and unlink can change errno.
        const int cause = errno;
        // close stands first in the condition so that the descriptor is released even when writing
        // failed.
        if (::close(fd) != 0 || !written) {
            ::unlink(path.c_str());
            problem = "cannot write " + path.string() + ": " + std::strerror(written ? errno : cause);
            return std::nullopt;
        }
        return path.string();
    }
}

}  // namespace runner
