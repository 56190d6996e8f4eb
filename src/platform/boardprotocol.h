#pragma once
// The USB board's frames (docs/board.md) without any I/O: requests encoded, replies found
// in whatever bytes the line brings. Shared by every host of the board, the page's too.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

extern "C" {
#include "protocol.h"
}

namespace platform::board {

using Request = std::array<std::uint8_t, BOARD_REQUEST_SIZE>;

Request EncodeRequest(std::uint8_t op, std::uint8_t seq, std::uint8_t arg0 = 0, std::uint8_t arg1 = 0);

struct Reply {
    std::uint8_t op = 0, seq = 0, value0 = 0, value1 = 0, status = 0;
    bool operator==(const Reply&) const = default;
};

// The card's port as the board names it, or nullopt for a port off the card.
std::optional<std::uint8_t> BoardPort(std::uint16_t port);

// Finds replies in a byte stream: a sync byte, five bytes and a matching check. Bytes that
// make no reply are dropped one at a time, looking again from the byte after a false sync,
// so a lost or garbled byte costs only the replies it touched.
class ReplyParser {
public:
    // Takes `bytes` and returns the replies they completed, oldest first.
    std::vector<Reply> Feed(std::span<const std::uint8_t> bytes);
    // Bytes dropped so far.
    std::size_t Dropped() const { return dropped_; }

private:
    std::array<std::uint8_t, BOARD_REPLY_SIZE> frame_{};
    std::size_t framed_ = 0;
    std::size_t dropped_ = 0;
};

}  // namespace platform::board
