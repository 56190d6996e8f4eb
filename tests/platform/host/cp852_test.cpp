/*
 * Checks conversion between Unicode text and code page 852, for literals at compile time and for
 * single bytes and strings at run time.
 */
#include <gtest/gtest.h>

#include "platform/cp852.h"

namespace {

TEST(Cp852, LiteralsConvertAtCompileTime) {
    static_assert("Pomoč"_cp == std::string_view("Pomo\x9F", 5));
    static_assert("║│"_cp == std::string_view("\xBA\xB3", 2));
    // The literal is split after \xAC because the hex escape would otherwise take the following A
    // as another digit.
    static_assert("RDEČA  ŠŽĆ"_cp == std::string_view("RDE\xAC" "A  \xE6\xA6\x8F", 10));
}

TEST(Cp852, EveryHighByteRoundTripsThroughUnicode) {
    for (int b = 0x80; b <= 0xFF; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(platform::UnicodeToCp852(platform::Cp852ToUnicode(byte)), byte) << b;
    }
}

TEST(Cp852, EdgeConversionsReplaceWhatTheCodePageLacks) {
    EXPECT_EQ(platform::Utf8ToCp852("čšž€"), "\x9F\xE7\xA7?");
    EXPECT_EQ(platform::Cp852ToUtf8("\x9F\xE7\xA7"), "čšž");
    EXPECT_EQ(platform::Utf8ToCp852("\xFF\xC3"), "??");  // broken UTF-8
}

}  // namespace
