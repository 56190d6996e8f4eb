/*
 * Runs recorded points through PointsBesideTable into numbered CSV files and compares the names
 * and bytes found on disk. Save takes the writer through Begin, Add and Finish, while Csv builds
 * the expected contents from the same formatting functions. Both therefore follow any change of
 * format, and the literal strings in the last test are what pin it. The fixture gives each test an
 * empty folder, so numbering starts at 001.
 */
#include "runner/measurementpoints.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace runner {
namespace {

namespace fs = std::filesystem;

class PointsFiles : public ::testing::Test {
protected:
    // The process id keeps test programs running at the same time out of each other's folders.
    PointsFiles() : folder_(fs::temp_directory_path() / ("dronvik-points-" + std::to_string(getpid()))) {
        fs::create_directories(folder_);
    }
    ~PointsFiles() override { fs::remove_all(folder_); }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    std::string Get(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

private:
    fs::path folder_;
};

// A run's points through the file beside its table, one point a millisecond apart from `firstMs`.
std::optional<std::string> Save(const std::string& table, int count, std::string& problem) {
    // A failed Begin ends the run before any Add or Finish, with its reason left in `problem`.
    PointsBesideTable file;
    if (!file.Begin(table, kPlainCsv, problem)) return std::nullopt;
    for (int i = 0; i < count; ++i) file.Add({static_cast<std::uint32_t>(i), 0, 0});
    return file.Finish(problem);
}

std::string Csv(int count) {
    std::string csv = PointsCsvHeader(kPlainCsv);
    for (int i = 0; i < count; ++i) csv += PointCsvLine({static_cast<std::uint32_t>(i), 0, 0}, kPlainCsv);
    return csv;
}

// No run replaces another's points: the next number after the highest, whatever case or
// gaps the folder shows.
TEST_F(PointsFiles, EachRunGetsTheNextNumber) {
    std::string problem;
    EXPECT_EQ(Save(Path("ODZIV.DAT"), 1, problem), Path("ODZIV-001.CSV"));
    EXPECT_EQ(Save(Path("ODZIV.DAT"), 2, problem), Path("ODZIV-002.CSV"));
    // The highest number counts, not the first gap: 001, 002 and a lower-case 007 give 008. Were
    // DRUGA's 020 counted too, the result would be 021.
    std::ofstream(Path("odziv-007.csv")) << "kept";
    std::ofstream(Path("ODZIV-X.CSV")) << "not a number";
    std::ofstream(Path("DRUGA-020.CSV")) << "another table";
    EXPECT_EQ(Save(Path("ODZIV.DAT"), 3, problem), Path("ODZIV-008.CSV"));
    // The extension follows the case of the table's own, and a run without points still leaves a
    // file holding the header.
    EXPECT_EQ(Save(Path("mala.dat"), 0, problem), Path("mala-001.csv"));
    EXPECT_EQ(Get("ODZIV-001.CSV"), Csv(1));
    EXPECT_EQ(Get("ODZIV-002.CSV"), Csv(2));
    EXPECT_EQ(Get("odziv-007.csv"), "kept");
    EXPECT_EQ(Get("ODZIV-008.CSV"), Csv(3));
    EXPECT_EQ(Get("mala-001.csv"), Csv(0));
}

TEST_F(PointsFiles, AFailureIsSaidAndLeavesNothing) {
    std::string problem;
    EXPECT_EQ(Save(Path("NI/ODZIV.DAT"), 1, problem), std::nullopt);
    EXPECT_EQ(problem, "cannot write " + Path("NI/ODZIV-001.CSV") + ": No such file or directory");
    EXPECT_FALSE(fs::exists(Path("NI")));
}

// The points reach the file about once a second of the run, not at its end: a program
// killed in the middle of a run keeps what came before.
TEST_F(PointsFiles, AProgramKilledMidRunKeepsThePointsOfItsFirstSeconds) {
    // The child leaves by _exit or SIGKILL, neither of which runs destructors, so the folder
    // survives for the parent to read.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PointsBesideTable file;
        std::string problem;
        if (!file.Begin(Path("ODZIV.DAT"), kPlainCsv, problem)) ::_exit(1);
        for (std::uint32_t ms = 0; ms <= 5000; ms += 10) file.Add({ms, 128, 0});
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Tells the intended kill from the exit code 1 of a failed Begin.
    ASSERT_TRUE(WIFSIGNALED(status));
    std::istringstream csv(Get("ODZIV-001.CSV"));
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ(line, "time [s],adc [V],dac [V]");
    int points = 0;
    for (; std::getline(csv, line); ++points)  // whole lines, in order
        ASSERT_EQ(line + '\n', PointCsvLine({static_cast<std::uint32_t>(points * 10), 128, 0}, kPlainCsv));
    // Points come every 10 ms, so four seconds hold 400 of the 501 added; the last second may be
    // lost.
    EXPECT_GE(points, 400) << "the points of the first four seconds at least";
}

TEST(PointsCsv, PlainAndSloveneStyles) {
    const MeasuredPoint points[] = {{0, 0, 0}, {1500, 255, 128}};
    const auto csv = [&](const CsvStyle& style) {
        return PointsCsvHeader(style) + PointCsvLine(points[0], style) + PointCsvLine(points[1], style);
    };
    // 128 of 255 steps on a 12 V scale is 128 x 12 / 255 = 6.02.
    EXPECT_EQ(csv(kPlainCsv), "time [s],adc [V],dac [V]\n0.000,0.00,0.00\n1.500,12.00,6.02\n");
    // The decimal comma needs a semicolon as separator; the three leading bytes are the UTF-8 byte
    // order mark.
    EXPECT_EQ(csv(kSloveneCsv), "\xEF\xBB\xBFtime [s];adc [V];dac [V]\n0,000;0,00;0,00\n1,500;12,00;6,02\n");
}

}  // namespace
}  // namespace runner
