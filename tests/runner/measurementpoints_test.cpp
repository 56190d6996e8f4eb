/*
 * Checks how the points of a run are saved as numbered CSV files beside their table, and how they
 * are turned into text. The fixture gives its tests a real folder on disk, since the number
 * depends on the names already there. The formatting test needs no folder and compares whole
 * strings.
 */
#include "runner/measurementpoints.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace runner {
namespace {

namespace fs = std::filesystem;

class PointsFiles : public ::testing::Test {
protected:
    // The process id in the name keeps test programs that run at the same time out of each other's
    // folders.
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

// No run replaces another's points: the next number after the highest, whatever case or
// gaps the folder shows.
TEST_F(PointsFiles, EachRunGetsTheNextNumber) {
    std::string problem;
    EXPECT_EQ(SavePointsBesideTable(Path("ODZIV.DAT"), "first", problem), Path("ODZIV-001.CSV"));
    EXPECT_EQ(SavePointsBesideTable(Path("ODZIV.DAT"), "second", problem), Path("ODZIV-002.CSV"));
    // A lower-case name counts too, so the next number is 8 and the gap from 3 to 6 stays open.
    // The two names below have no number or belong to another table, so 20 does not lead to 21.
    std::ofstream(Path("odziv-007.csv")) << "kept";
    std::ofstream(Path("ODZIV-X.CSV")) << "not a number";
    std::ofstream(Path("DRUGA-020.CSV")) << "another table";
    EXPECT_EQ(SavePointsBesideTable(Path("ODZIV.DAT"), "third", problem), Path("ODZIV-008.CSV"));
    EXPECT_EQ(SavePointsBesideTable(Path("mala.dat"), "lower", problem), Path("mala-001.csv"));
    EXPECT_EQ(Get("ODZIV-001.CSV"), "first");
    EXPECT_EQ(Get("ODZIV-002.CSV"), "second");
    EXPECT_EQ(Get("odziv-007.csv"), "kept");
    EXPECT_EQ(Get("ODZIV-008.CSV"), "third");
}

TEST_F(PointsFiles, AFailureIsSaidAndLeavesNothing) {
    std::string problem;
    EXPECT_EQ(SavePointsBesideTable(Path("NI/ODZIV.DAT"), "points", problem), std::nullopt);
    EXPECT_EQ(problem, "cannot write " + Path("NI/ODZIV-001.CSV") + ": No such file or directory");
    EXPECT_FALSE(fs::exists(Path("NI")));
}

// Converter steps become volts as step x 12 / 255, so 128 gives 6.02. The Slovene style has a
// UTF-8 byte order mark and decimal commas, with semicolons between the columns.
TEST(PointsCsv, PlainAndSloveneStyles) {
    const std::vector<MeasuredPoint> points = {{0, 0, 0}, {1500, 255, 128}};
    EXPECT_EQ(PointsCsv(points, kPlainCsv), "time [s],adc [V],dac [V]\n0.000,0.00,0.00\n1.500,12.00,6.02\n");
    EXPECT_EQ(PointsCsv(points, kSloveneCsv),
              "\xEF\xBB\xBFtime [s];adc [V];dac [V]\n0,000;0,00;0,00\n1,500;12,00;6,02\n");
}

}  // namespace
}  // namespace runner
