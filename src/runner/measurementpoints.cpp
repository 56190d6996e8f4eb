/*
 * Turns a run's port traffic into timed points and writes them out as CSV. `MeasurementPoints`
 * passes port accesses through to the card, remembers the last D/A byte written and hands a point
 * to its sink at each A/D read. `PointsBesideTable` picks the next free number beside the table,
 * then takes `Begin`, `Add` per point and `Finish`, which keeps the file or removes it.
 */
#include "runner/measurementpoints.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <unistd.h>

#include "card/card.h"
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
    // The 6 is the least that can follow the stem: a dash, one digit and the four characters of
    // ".csv".
    if (name.size() < stem.size() + 6 || !SameIgnoringCase(name.substr(0, stem.size()), stem) ||
        name[stem.size()] != '-' || !SameIgnoringCase(name.substr(name.size() - 4), ".csv"))
        return 0;
    // For "KRIVULJA-007.CSV" (16 characters, stem 8) this takes 16 - 8 - 5 = 3 characters from
    // position 9: "007".
    const std::string_view digits = name.substr(stem.size() + 1, name.size() - stem.size() - 5);
    unsigned number = 0;
    for (char c : digits) {
        // Tested before multiplying, so the result is at most 999,999,999 and neither it nor the
        // next number overflows.
        if (c < '0' || c > '9' || number > 99'999'999) return 0;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    return number;
}

unsigned HighestPointsNumber(const fs::path& folder, std::string_view stem) {
    unsigned highest = 0;
    std::error_code error;
    // A folder that cannot be read ends the loop without throwing; the highest number found so far
    // stands, 0 if none.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        highest = std::max(highest, PointsNumber(it->path().filename().string(), stem));
    return highest;
}

// Points are timed by the run's clock, which a pause holds.
std::uint32_t ProgramMs() { return static_cast<std::uint32_t>(platform::TheHost().ProgramMicros() / 1000); }

}  // namespace

std::uint8_t MeasurementPoints::In(std::uint16_t port) {
    const std::uint8_t value = card_.In(port);
    // The unsigned difference stays right even when the 32-bit millisecond count wraps during a
    // run.
    if (port == card::kPortAnalogIn && sink_) sink_({ProgramMs() - startMs_, value, dac_});
    return value;
}

void MeasurementPoints::Out(std::uint16_t port, std::uint8_t value) {
    card_.Out(port, value);
    if (port == card::kPortAnalogOut) dac_ = value;
}

void MeasurementPoints::Start() { startMs_ = ProgramMs(); }

std::string PointsCsvHeader(const CsvStyle& style) {
    const char s = style.separator;
    return style.FileStart() + "time [s]" + s + "adc [V]" + s + "dac [V]\n";
}

std::string PointCsvLine(const MeasuredPoint& point, const CsvStyle& style) {
    const char s = style.separator;
    return style.Number(point.ms / 1000.0, 3) + s + style.Number(card::ByteToVolts(point.adc), 2) + s +
           style.Number(card::ByteToVolts(point.dac), 2) + '\n';
}

bool PointsBesideTable::Begin(const std::string& tableHostPath, const CsvStyle& style, std::string& problem) {
    const fs::path table(tableHostPath);
    const std::string stem = table.stem().string();
    // Three digits are a minimum: 1000 gives "-1000", which `PointsNumber` reads back too. Only an
    // extension of exactly ".dat" gets the lower-case form.
    const char* format = table.extension() == ".dat" ? "-%03u.csv" : "-%03u.CSV";
    const auto nameOf = [&](unsigned number) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, format, number);
        return stem + suffix;
    };
    style_ = style;
    folderPath_ = table.parent_path();
    int error = 0;
    platform::files::File file;
    if (platform::files::PlaceOf(table, folder_, error)) {
        // Gaps are not filled: with 001 and 003 present, numbering starts at 004.
        file = platform::files::CreateNumbered(folder_, HighestPointsNumber(folderPath_, stem) + 1, nameOf, name_, error);
    } else {
        // No file is made here; the name only serves the message below.
        name_ = nameOf(1);
    }
    if (file.IsOpen()) {
        stream_.emplace(std::move(file));
        if (stream_->Append(PointsCsvHeader(style), 0)) return true;
        // Read before the reset, which destroys the stream holding it.
        error = stream_->Error();
        stream_.reset();
        ::unlinkat(folder_.folder.fd(), name_.c_str(), 0);
    }
    problem = "cannot write " + (folderPath_ / name_).string() + ": " + platform::files::ErrorText(error);
    return false;
}

void PointsBesideTable::Add(const MeasuredPoint& point) {
    // A failed write is not reported here; the result of `Finish` decides whether the file stays.
    if (stream_) stream_->Append(PointCsvLine(point, style_), point.ms);
}

std::optional<std::string> PointsBesideTable::Finish(std::string& problem) {
    // With no stream open, `problem` is left as it was.
    if (!stream_) return std::nullopt;
    const fs::path path = folderPath_ / name_;
    const int error = stream_->Finish();
    stream_.reset();
    if (error == 0) return path.string();
    // Half a run's points would pass for a whole run's: none then.
    ::unlinkat(folder_.folder.fd(), name_.c_str(), 0);
    problem = "cannot write " + path.string() + ": " + platform::files::ErrorText(error);
    return std::nullopt;
}

}  // namespace runner
