#include "platform/realports.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Without the right to the ports the factory says why in one line; with it (as root) it
// gives a bus, which stays off ports that are not the card's.
TEST(RealPorts, GivesTheBusOrOneLineSayingWhy) {
    std::string error = "stale";
    const auto bus = OpenRealPorts(error);
    if (bus) {
        EXPECT_EQ(error, "");
        EXPECT_EQ(bus->In(0x378), 0xFF);
        bus->Out(0x80, 0x00);
        return;
    }
    EXPECT_EQ(error.rfind("cannot access the card's I/O ports 0x240-0x243, 0x250-0x253: ", 0),
              0u)
        << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace platform
