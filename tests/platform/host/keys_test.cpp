/*
 * Checks that key names and BIOS key codes convert into each other over a table of pairs, and that
 * names outside the accepted spelling give no code.
 */
#include <gtest/gtest.h>

#include "platform/keys.h"

namespace {

struct NamedKey {
    const char* name;
    platform::KeyCode code;
};

// The high byte is the scan code and the low byte the character: Ctrl-A is the A key's 0x1E with
// character 1, while F1 has character 0. Each name must be the one KeyName returns, since the test
// converts both ways.
constexpr NamedKey kKeys[] = {
    {"F1", 0x3B00},         {"F10", 0x4400},      {"Alt-F1", 0x6800},    {"Alt-F3", 0x6A00},
    {"Shift-F1", 0x5400},   {"Ctrl-F5", 0x6200},  {"Alt-X", 0x2D00},     {"Alt-S", 0x1F00},
    {"Alt-M", 0x3200},      {"Alt-1", 0x7800},    {"Alt-9", 0x8000},     {"Alt-0", 0x8100},
    {"Ctrl-A", 0x1E01},     {"Ctrl-H", 0x2308},   {"Ctrl-M", 0x320D},    {"Ctrl-Z", 0x2C1A},
    {"Ctrl-PgDn", 0x7600},  {"Ctrl-PgUp", 0x8400}, {"Ctrl-Home", 0x7700}, {"Ctrl-End", 0x7500},
    {"Ctrl-Left", 0x7300},  {"Ctrl-Right", 0x7400}, {"Shift-Tab", 0x0F00}, {"Tab", 0x0F09},
    {"Enter", 0x1C0D},      {"Esc", 0x011B},      {"Backspace", 0x0E08}, {"Ins", 0x5200},
    {"Del", 0x5300},        {"PgUp", 0x4900},     {"Home", 0x4700},      {"Up", 0x4800},
};

TEST(KeyNames, MapToBiosCodesAndBack) {
    for (const auto& [name, code] : kKeys) {
        EXPECT_EQ(platform::KeyCodeFromName(name), code) << name;
        EXPECT_EQ(platform::KeyName(code), name) << name;
    }
}

TEST(KeyNames, UnknownNamesAreRejected) {
    // Names must match exactly: alt-x fails on its case alone.
    for (const char* name : {"F11", "F0", "Alt-", "Ctrl-1", "alt-x", "Hyper-A", "PgDown", ""})
        EXPECT_EQ(platform::KeyCodeFromName(name), std::nullopt) << name;
}

}  // namespace
