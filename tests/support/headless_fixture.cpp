/*
 * Lets a test read what a headless run leaves behind: the files on its drive C: and the text on
 * its screen.
 */
#include "support/headless_fixture.h"

#include <fstream>
#include <sstream>

namespace testing_support {

// A file that cannot be opened reads as empty.
std::string HeadlessTest::ReadHostFile(const std::filesystem::path& relative) const {
    std::ifstream in(driveC() / relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string HeadlessTest::ScreenRow(int row) { return host().Screen().RowText(row); }

}  // namespace testing_support
