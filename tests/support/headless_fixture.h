#pragma once
// A headless host installed as the current host, on a drive C: in a fresh temporary
// folder, with virtual time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/headless/headless_host.h"

namespace testing_support {

class HeadlessTest : public ::testing::Test {
protected:
    HeadlessTest();
    ~HeadlessTest() override;

    platform::HeadlessHost& host() { return host_; }
    const std::filesystem::path& driveC() const { return drive_; }
    // The bytes of a file of drive C: given by its path below the drive folder.
    std::string ReadHostFile(const std::filesystem::path& relative) const;
    std::string ScreenRow(int row) const;

private:
    std::filesystem::path drive_;
    platform::HeadlessHost host_;
};

}  // namespace testing_support
