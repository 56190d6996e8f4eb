// Any bytes from the board's serial line through the host's reply parser, whole and in
// pieces: every reply found frames anew to itself, every byte is a reply's or dropped
// or still waiting, and how the bytes are split never changes what is found.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/boardprotocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using platform::board::Reply;
    using platform::board::ReplyParser;
    const std::span<const std::uint8_t> bytes(data, size);

    ReplyParser whole;
    const std::vector<Reply> found = whole.Feed(bytes);
    // Each reply found, framed anew, is found alone.
    for (const Reply& reply : found) {
        std::uint8_t frame[BOARD_REPLY_SIZE] = {BOARD_REPLY_SYNC, reply.op, reply.seq, reply.value0, reply.value1, reply.status, 0};
        frame[BOARD_REPLY_SIZE - 1] = board_crc8(frame + 1, BOARD_REPLY_SIZE - 2);
        ReplyParser alone;
        const auto refound = alone.Feed(frame);
        if (refound.size() != 1 || refound[0] != reply || alone.Dropped() != 0) std::abort();
    }
    if (whole.Dropped() + found.size() * BOARD_REPLY_SIZE > size) std::abort();
    if (size - whole.Dropped() - found.size() * BOARD_REPLY_SIZE >= BOARD_REPLY_SIZE) std::abort();

    // The first byte says where to split the rest.
    if (size < 2) return 0;
    ReplyParser pieces;
    std::vector<Reply> again;
    const std::size_t step = 1 + data[0] % 9;
    const auto rest = bytes.subspan(1);
    ReplyParser restWhole;
    const std::vector<Reply> expected = restWhole.Feed(rest);
    for (std::size_t at = 0; at < rest.size(); at += step)
        for (const Reply& reply : pieces.Feed(rest.subspan(at, std::min(step, rest.size() - at)))) again.push_back(reply);
    if (again != expected || pieces.Dropped() != restWhole.Dropped()) std::abort();
    return 0;
}
