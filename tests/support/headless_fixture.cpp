#include "support/headless_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/dos.h"

namespace testing_support {
namespace fs = std::filesystem;

HeadlessTest::HeadlessTest() {
    std::string pattern = (fs::temp_directory_path() / "dronvik-test-XXXXXX").string();
    drive_ = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::temp_directory_path() / "dronvik-test";
    EXPECT_EQ(platform::dos::MountDriveC(drive_), "");
    platform::SetHost(&host_);
}

HeadlessTest::~HeadlessTest() {
    platform::SetHost(nullptr);
    std::error_code ec;
    fs::remove_all(drive_, ec);
}

std::string HeadlessTest::ReadHostFile(const fs::path& relative) const {
    std::ifstream in(drive_ / relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string HeadlessTest::ScreenRow(int row) const {
    return const_cast<platform::HeadlessHost&>(host_).Screen().RowText(row);
}

}  // namespace testing_support
