/*
 * Checks how graphics starts, fails to start and shuts down. The tests begin on a headless host
 * without driver files; each one installs or writes what it needs on drive C: and then calls Init,
 * which detects the adapter and hands back the result code. That code is cleared by reading it, so
 * a second read gives grOk, and checks on the video mode tell a started driver from a refused one.
 */
#include <cstdlib>
#include <string>

#include "graph/driverfile.h"
#include "graph_fixture.h"
#include "platform/dos.h"

namespace graph_testing {
namespace {

using namespace graph;

// Builds on the plain headless host and not on GraphTest, whose constructor would already have
// installed the files and entered graphics mode.
class StartupTest : public testing_support::HeadlessTest {
protected:
    // Runs after failed tests too, so neither an open graphics mode nor an unread error carries
    // over to the next test.
    ~StartupTest() override {
        CloseGraph();
        GraphResult();
    }
    // InitGraph with detection; returns GraphResult, leaving `driver` as InitGraph set it.
    int Init(std::string_view path, int& driver) {
        // Detect is set on each call because InitGraph overwrites the variable, with the driver
        // found or, on failure, with the error code.
        driver = Detect;
        int mode = 0;
        InitGraph(driver, mode, path);
        return GraphResult();
    }
    int Init(std::string_view path) {
        int driver = 0;
        return Init(path, driver);
    }
    // A valid encoded driver file, used as the starting point for damaged copies.
    std::vector<std::uint8_t> GoodFile() const { return EncodeDriverFile(EgaVgaDriver()); }
};

TEST_F(StartupTest, DetectsVgaAndEntersItsHighestMode) {
    InstallDriverFiles("C:\\");
    int driver = Detect, mode = 0;
    DetectGraph(driver, mode);
    EXPECT_EQ(driver, VGA);
    EXPECT_EQ(mode, VGAHi);

    EXPECT_EQ(Init("", driver), grOk);
    EXPECT_EQ(driver, VGA);
    EXPECT_EQ(host().Mode(), platform::VideoMode::Graphics);
    EXPECT_EQ(GetMaxX(), 639);
    EXPECT_EQ(GetMaxY(), 479);
    EXPECT_EQ(GetMaxColor(), 15);
    int xAsp = 0, yAsp = 0;
    GetAspectRatio(xAsp, yAsp);
    // Equal aspect values mean square pixels in the 640x480 mode.
    EXPECT_EQ(xAsp, yAsp);

    RestoreCrtMode();
    EXPECT_EQ(host().Mode(), platform::VideoMode::Text);
    // The mode number survives the return to text, so graphics can be entered again without
    // another InitGraph.
    SetGraphMode(GetGraphMode());
    EXPECT_EQ(GraphResult(), grOk);
    EXPECT_EQ(host().Mode(), platform::VideoMode::Graphics);
    CloseGraph();
    EXPECT_EQ(host().Mode(), platform::VideoMode::Text);
}

TEST_F(StartupTest, HerculesAdapterFromTheEnvironment) {
    InstallDriverFiles("C:\\");
    ::setenv("DRONVIK_ADAPTER", "HercMono", 1);
    int driver = 0;
    // The result is kept and checked only after the variable is removed. A failing ASSERT returns
    // at once and would otherwise leave the variable set for later tests.
    const int result = Init("", driver);
    ::unsetenv("DRONVIK_ADAPTER");
    ASSERT_EQ(result, grOk);
    EXPECT_EQ(driver, HercMono);
    EXPECT_EQ(GetMaxX(), 719);
    EXPECT_EQ(GetMaxY(), 347);
    EXPECT_EQ(GetMaxColor(), 1);
    EXPECT_EQ(host().Frame().Width(), 720);
    EXPECT_EQ(host().Frame().Height(), 348);
    // Every colour but black lights a pixel.
    PutPixel(5, 5, Cyan);
    EXPECT_EQ(host().Frame().At(5, 5), White);

    // Detection runs afresh on each Init, even though graphics was not closed in between.
    EXPECT_EQ(Init("", driver), grOk) << "back to VGA once the variable is gone";
    EXPECT_EQ(host().Frame().Width(), 640);
}

TEST_F(StartupTest, DriverDirectoryThenCurrentDirectory) {
    struct Case {
        const char* name;
        const char* installedIn;  // nullptr: nowhere
        const char* path;
        int expected;
    };
    // The path is tried first and then the current directory, here the root of C:. A wrong path
    // therefore still succeeds when the root holds the file, but a file in some third directory is
    // not found.
    const Case cases[] = {
        {"no path, file in current directory", "C:\\", "", grOk},
        {"no path, no file", nullptr, "", grFileNotFound},
        {"path holds the file", "C:\\BGI", "C:\\BGI", grOk},
        {"path with trailing backslash", "C:\\BGI", "C:\\BGI\\", grOk},
        {"wrong path, file in current directory", "C:\\", "C:\\NOWHERE", grOk},
        {"wrong path, no file", nullptr, "C:\\NOWHERE", grFileNotFound},
        {"file elsewhere than the path", "C:\\OTHER", "C:\\BGI", grFileNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what earlier rows installed, since a file left in the root would make the
        // failing rows succeed.
        std::filesystem::remove(driveC() / "EGAVGA.BGI");
        std::filesystem::remove_all(driveC() / "BGI");
        std::filesystem::remove_all(driveC() / "OTHER");
        if (c.installedIn) InstallDriverFiles(c.installedIn);
        // Goes back to text mode first, so the mode check below shows that the failed start did
        // not enter graphics.
        CloseGraph();
        int driver = 0;
        EXPECT_EQ(Init(c.path, driver), c.expected);
        if (c.expected != grOk) {
            EXPECT_EQ(driver, c.expected);
            EXPECT_EQ(host().Mode(), platform::VideoMode::Text);
        }
    }
}

TEST_F(StartupTest, DamagedDriverFileIsRefused) {
    const std::vector<std::uint8_t> good = GoodFile();
    // Works on a copy, so `good` stays intact for the other rows.
    auto changed = [&](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> truncated(good.begin(), good.end() - 5);
    std::vector<std::uint8_t> extended = good;
    extended.push_back(0);
    std::vector<std::uint8_t> huge(4096, 0);
    // Each row spoils the file in one way. The checksum row flips the lowest bit of the last byte,
    // which is certain to differ from the stored value.
    const Case cases[] = {
        {"empty", {}},
        {"wrong magic", changed(0, 'X')},
        {"wrong version", changed(8, 2)},
        {"bad checksum", changed(good.size() - 1, static_cast<std::uint8_t>(good.back() ^ 1))},
        {"changed mode record", changed(good.size() - 10, 0xFF)},
        {"truncated", truncated},
        {"extra byte", extended},
        {"far too long", huge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass replaces the file under the same name, so Init finds a file and has to judge
        // its contents.
        WriteDosFile("C:\\EGAVGA.BGI", c.bytes);
        EXPECT_EQ(Init(""), grInvalidDriver);
        EXPECT_EQ(host().Mode(), platform::VideoMode::Text);
    }
}

TEST_F(StartupTest, DriverFileRoundTripsAndNamesItsModes) {
    for (const DriverFile* file : {&EgaVgaDriver(), &HercDriver()}) {
        const auto decoded = DecodeDriverFile(EncodeDriverFile(*file));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, *file);
    }
    // No shorter file and no file with one changed byte passes for a driver.
    const std::vector<std::uint8_t> good = GoodFile();
    // Tries each length from 0 up to one byte short of the full file.
    for (std::size_t length = 0; length < good.size(); ++length)
        EXPECT_FALSE(DecodeDriverFile({good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)})) << length;
    for (std::size_t at = 0; at < good.size(); ++at) {
        std::vector<std::uint8_t> bytes = good;
        // Flipping a bit always changes the byte, whereas writing a fixed value might happen to
        // match it. The copy is fresh each time, so exactly one byte is wrong.
        bytes[at] ^= 0x10;
        EXPECT_FALSE(DecodeDriverFile(bytes)) << at;
    }
    // A mode the file does not list is refused, not guessed.
    InstallDriverFiles("C:\\");
    // An explicit driver skips detection, so the mode passed in has to be one that the driver file
    // lists.
    int driver = VGA, mode = 7;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), grInvalidMode);
    // Naming a driver that does not suit the adapter present gives a different error from a bad
    // mode.
    driver = CGA;
    mode = 0;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), grNotDetected);
}

TEST_F(StartupTest, GraphResultIsResetByReading) {
    // No driver file is installed in this test, so the start fails and leaves a code to read.
    EXPECT_EQ(Init(""), grFileNotFound);
    EXPECT_EQ(GraphResult(), grOk);
    SetColor(99);
    EXPECT_EQ(GraphResult(), grError);
    EXPECT_EQ(GraphResult(), grOk);
}

// Needs no host, as these texts do not depend on an earlier start. The two driver file messages
// are checked in the next test because they include a file name.
TEST(GraphErrorMsgTest, TextsOfEveryCode) {
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {grOk, "No error"},
        {grNoInitGraph, "(BGI) graphics not installed (use InitGraph)"},
        {grNotDetected, "Graphics hardware not detected"},
        {grNoLoadMem, "Not enough memory to load driver"},
        {grNoScanMem, "Out of memory in scan fill"},
        {grNoFloodMem, "Out of memory in flood fill"},
        {grFontNotFound, "Font file not found"},
        {grNoFontMem, "Not enough memory to load font"},
        {grInvalidMode, "Invalid graphics mode for selected driver"},
        {grError, "Graphics error"},
        {grIOerror, "Graphics I/O error"},
        {grInvalidFont, "Invalid font file"},
        {grInvalidFontNum, "Invalid font number"},
        {grInvalidDeviceNum, "Invalid device number"},
        {grInvalidVersion, "Invalid version number"},
    };
    for (const Case& c : cases) EXPECT_EQ(GraphErrorMsg(c.code), c.text) << c.code;
}

TEST_F(StartupTest, DriverFileErrorsNameTheFile) {
    EXPECT_EQ(Init(""), grFileNotFound);
    EXPECT_EQ(GraphErrorMsg(grFileNotFound), "Device driver file not found (EGAVGA.BGI)");
    // Three bytes are too short for a driver, so the file is found but refused, and the error
    // changes from missing to invalid.
    WriteDosFile("C:\\EGAVGA.BGI", {1, 2, 3});
    EXPECT_EQ(Init(""), grInvalidDriver);
    EXPECT_EQ(GraphErrorMsg(grInvalidDriver), "Invalid device driver file (EGAVGA.BGI)");
}

}  // namespace
}  // namespace graph_testing
