#pragma once
// A headless host installed as the current host, on a drive C: in a fresh temporary
// folder, with virtual time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/headless_machine.h"

namespace testing_support {

class HeadlessTest : public ::testing::Test {
protected:

    platform::HeadlessHost& host() { return machine_.host(); }
    const std::filesystem::path& driveC() const { return machine_.driveC(); }
    // The bytes of a file of drive C: given by its path below the drive folder.
    std::string ReadHostFile(const std::filesystem::path& relative) const;
    std::string ScreenRow(int row);

private:
    HeadlessMachine machine_;
};

}  // namespace testing_support
