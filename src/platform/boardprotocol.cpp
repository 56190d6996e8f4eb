/*
 * Turns commands into checked request frames, maps card ports to the board's numbering, and
 * rebuilds replies from arbitrary chunks of bytes. ReplyParser keeps its partial frame between
 * calls, so one parser must see a line's bytes in order.
 */
#include "platform/boardprotocol.h"

#include <algorithm>

namespace platform::board {

Request EncodeRequest(std::uint8_t op, std::uint8_t seq, std::uint8_t arg0, std::uint8_t arg1) {
    Request frame = {BOARD_REQUEST_SYNC, op, seq, arg0, arg1, 0};
    frame[BOARD_REQUEST_SIZE - 1] = board_crc8(frame.data() + 1, BOARD_REQUEST_SIZE - 2);
    return frame;
}

std::optional<std::uint8_t> BoardPort(std::uint16_t port) {
    // Offsets 0x00-0x03 and 0x10-0x13 pass: 0x12 has no bits outside 0x13, while 0x04 does.
    const unsigned offset = port - BOARD_PORT_BASE;
    if (port < BOARD_PORT_BASE || (offset & ~0x13u) != 0) return std::nullopt;
    return static_cast<std::uint8_t>(offset);
}

std::vector<Reply> ReplyParser::Feed(std::span<const std::uint8_t> bytes) {
    std::vector<Reply> replies;
    for (const std::uint8_t byte : bytes) {
        frame_[framed_++] = byte;
        while (framed_ > 0) {
            if (frame_[0] == BOARD_REPLY_SYNC && framed_ < BOARD_REPLY_SIZE) break;
            if (frame_[0] == BOARD_REPLY_SYNC &&
                board_crc8(frame_.data() + 1, BOARD_REPLY_SIZE - 2) == frame_[BOARD_REPLY_SIZE - 1]) {
                replies.push_back({frame_[1], frame_[2], frame_[3], frame_[4], frame_[5]});
                framed_ = 0;
                break;
            }
            // A full frame that fails its check loses one byte here, so frame_ has room for the
            // next.
            ++dropped_;
            std::copy(frame_.begin() + 1, frame_.begin() + static_cast<std::ptrdiff_t>(framed_), frame_.begin());
            --framed_;
        }
    }
    return replies;
}

}  // namespace platform::board
