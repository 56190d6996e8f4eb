#include "platform/web/webserial.h"

#include <emscripten.h>

#include <algorithm>

// The page keeps what the port brought until the program takes it. take() gives what is
// there now, -1 once the port is gone; arrival() resolves when more comes, the port goes
// or `ms` pass.
EM_JS(int, dronvik_serial_take_offer, (), { return Module.dronvikSerial.takeOffer() ? 1 : 0; });
EM_JS(int, dronvik_serial_write, (const std::uint8_t* bytes, int count), {
    return Module.dronvikSerial.write(HEAPU8.slice(bytes, bytes + count)) ? 1 : 0;
});
EM_JS(int, dronvik_serial_take, (std::uint8_t* buffer, int size), {
    const bytes = Module.dronvikSerial.take(size);
    if (!bytes) return -1;
    HEAPU8.set(bytes, buffer);
    return bytes.length;
});
EM_ASYNC_JS(void, dronvik_serial_arrival, (double ms), { await Module.dronvikSerial.arrival(ms); });
EM_JS(void, dronvik_serial_close, (), { Module.dronvikSerial.close(); });
EM_JS(void, dronvik_show_card, (int shown, int direct, int firmware, const char* reason), {
    Module.dronvikSerial.showCard(shown, direct !== 0, firmware, UTF8ToString(reason));
});

namespace platform::web {
namespace {

class WebSerialLine final : public BoardLine {
public:
    ~WebSerialLine() override { Close(); }

    // The page opened the port before it offered it.
    std::string Open() override { return open_ ? std::string() : "the board's port is closed"; }

    void Close() override {
        if (open_) dronvik_serial_close();
        open_ = false;
    }

    bool Write(std::span<const std::uint8_t> bytes) override {
        return open_ && dronvik_serial_write(bytes.data(), static_cast<int>(bytes.size())) != 0;
    }

    // Waits through the browser, so the page stays alive meanwhile (Asyncify).
    std::optional<std::vector<std::uint8_t>> Read(Clock::time_point deadline) override {
        if (!open_) return std::nullopt;
        for (;;) {
            std::vector<std::uint8_t> bytes(4096);
            const int got = dronvik_serial_take(bytes.data(), static_cast<int>(bytes.size()));
            if (got < 0) return std::nullopt;
            const auto now = Clock::now();
            if (got > 0 || now >= deadline) {
                bytes.resize(static_cast<std::size_t>(got));
                return bytes;
            }
            dronvik_serial_arrival(std::chrono::duration<double, std::milli>(deadline - now).count());
        }
    }

private:
    bool open_ = true;
};

}  // namespace

std::unique_ptr<BoardLine> TakeOfferedBoardLine() {
    if (!dronvik_serial_take_offer()) return nullptr;
    return std::make_unique<WebSerialLine>();
}

void ShowCard(int shown, const BoardIdentity& board, const std::string& reason) {
    dronvik_show_card(shown, board.direct ? 1 : 0, board.firmware, reason.c_str());
}

}  // namespace platform::web
