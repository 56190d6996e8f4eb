// The board's frames as the host makes and reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/boardprotocol.h"

namespace {

using platform::board::Reply;
using platform::board::ReplyParser;

// Builds a seven-byte reply frame: the sync, the five reply fields in wire order, and a check byte
// left at 0 until the others are in place. The CRC skips the sync and itself, so BOARD_REPLY_SIZE
// - 2 has to cover exactly op to status, five bytes from index 1.
std::vector<std::uint8_t> Framed(const Reply& reply) {
    std::vector<std::uint8_t> frame = {BOARD_REPLY_SYNC, reply.op, reply.seq, reply.value0, reply.value1, reply.status, 0};
    frame.back() = board_crc8(frame.data() + 1, BOARD_REPLY_SIZE - 2);
    return frame;
}

TEST(BoardProtocol, RequestsCarryTheirCheck) {
    // The bytes docs/board.md shows.
    EXPECT_EQ(platform::board::EncodeRequest(BOARD_OP_IDENTIFY, 1),
              (platform::board::Request{0xA5, 0x49, 0x01, 0x00, 0x00, 0x56}));
    EXPECT_EQ(platform::board::EncodeRequest(BOARD_OP_WRITE, 2, 0x03, 0x80),
              (platform::board::Request{0xA5, 0x57, 0x02, 0x03, 0x80, 0xFE}));
}

TEST(BoardProtocol, TheCardsPortsAreTheBoardsOnly) {
    // A board port is the card port less 0x240, so 0x253 becomes 0x13. Here -1 stands for an empty
    // result; 0x23F, 0x244 and 0x254 lie just outside the two ranges of four.
    const std::pair<std::uint16_t, int> cases[] = {{0x240, 0x00}, {0x243, 0x03}, {0x250, 0x10}, {0x253, 0x13},
                                                   {0x244, -1},   {0x23F, -1},   {0x260, -1},   {0x000, -1},
                                                   {0xFFFF, -1},  {0x254, -1}};
    for (const auto& [port, board] : cases) {
        const auto found = platform::board::BoardPort(port);
        EXPECT_EQ(found ? int{*found} : -1, board) << port;
    }
}

// Replies are found again after every kind of damage the line can do, losing only the
// replies the damage touched.
TEST(BoardProtocol, RepliesAreFoundAgainAfterDamage) {
    const Reply a{'W', 1, 0x80, 0, 1}, b{'R', 2, 0x05, 0, 1}, c{'H', 3, 0, 0, 9};
    auto cat = [](std::vector<std::vector<std::uint8_t>> parts) {
        std::vector<std::uint8_t> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // Works on a copy. Erasing shifts the later bytes down, so nested cuts go from the highest
    // index: 6, 5, 4 leaves bytes 0 to 3.
    auto cut = [](std::vector<std::uint8_t> frame, std::size_t at) {
        frame.erase(frame.begin() + static_cast<std::ptrdiff_t>(at));
        return frame;
    };
    // Keeps the length and changes one bit, so only the check byte can give the damage away.
    auto flip = [](std::vector<std::uint8_t> frame, std::size_t at) {
        frame[at] ^= 0x10;
        return frame;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::vector<Reply> found;
    };
    // With byte 3 of a lost, seven bytes counted from its sync take in the sync of b. To find b,
    // the parser has to search again inside the bytes it held rather than drop them together.
    const Case cases[] = {
        {"clean", cat({Framed(a), Framed(b), Framed(c)}), {a, b, c}},
        {"noise first", cat({{0x00, 0xFF, 0x5A, 0x13}, Framed(a)}), {a}},
        {"a byte lost", cat({cut(Framed(a), 3), Framed(b), Framed(c)}), {b, c}},
        {"a byte garbled", cat({Framed(a), flip(Framed(b), 4), Framed(c)}), {a, c}},
        {"the sync lost", cat({cut(Framed(a), 0), Framed(b)}), {b}},
        {"syncs inside a reply", cat({Framed(Reply{0x5A, 0x5A, 0x5A, 0x5A, 0x5A}), Framed(a)}), {Reply{0x5A, 0x5A, 0x5A, 0x5A, 0x5A}, a}},
        {"cut short at the end", cat({Framed(a), cut(cut(cut(Framed(b), 6), 5), 4)}), {a}},
    };
    for (const Case& test : cases) {
        ReplyParser parser;
        EXPECT_EQ(parser.Feed(test.bytes), test.found) << test.name;
        // Byte by byte finds the same.
        ReplyParser slow;
        // Fed one byte at a time, a reply comes out only if the parser keeps its partial frame
        // between calls to Feed.
        std::vector<Reply> found;
        for (std::uint8_t byte : test.bytes)
            for (const Reply& reply : slow.Feed(std::span(&byte, 1))) found.push_back(reply);
        EXPECT_EQ(found, test.found) << test.name;
    }
}

}  // namespace
