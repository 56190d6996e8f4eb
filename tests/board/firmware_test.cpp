// The board's firmware in simavr, in simulated time: what the host's frames do to its pins
// and what its pins and A/D input give back, for both pin maps.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

#include "platform/boardprotocol.h"
#include "boardsim/simboard.h"

extern "C" {
#include "pinmap.h"
}

namespace {

using platform::board::Reply;

class Firmware {
public:
    explicit Firmware(int variant) {
        std::string error;
        board_ = boardsim::SimBoard::Load(DRONVIK_BOARD_ELF, variant, nullptr, error);
        if (!board_) ADD_FAILURE() << error;
        Run(2000);  // past the start
    }

    void Run(std::uint64_t micros) { ASSERT_TRUE(board_->RunUntil(board_->Micros() + micros)); }

    // One request, its reply within 2 ms; bytes sent before it go first.
    std::optional<Reply> Ask(std::uint8_t op, std::uint8_t arg0 = 0, std::uint8_t arg1 = 0, const std::string& before = "") {
        const auto frame = platform::board::EncodeRequest(op, ++seq_, arg0, arg1);
        board_->Send(before + std::string(frame.begin(), frame.end()));
        const std::uint64_t deadline = board_->Micros() + 2000;
        while (board_->Micros() < deadline) {
            Run(20);
            const std::string bytes = board_->TakeSent();
            for (const Reply& reply : parser_.Feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}))
                if (reply.seq == seq_) return reply;
        }
        return std::nullopt;
    }
    std::uint8_t Read(std::uint16_t port) {
        const auto reply = Ask(BOARD_OP_READ, *platform::board::BoardPort(port));
        EXPECT_TRUE(reply && reply->op == BOARD_OP_READ) << "read of " << port;
        return reply ? reply->value0 : 0;
    }
    void Write(std::uint16_t port, std::uint8_t value) {
        const auto reply = Ask(BOARD_OP_WRITE, *platform::board::BoardPort(port), value);
        EXPECT_TRUE(reply && reply->op == BOARD_OP_WRITE && reply->value0 == value) << "write of " << port;
    }
    // The card's initialisation, as the driver does it.
    void InitCard() {
        Write(0x243, 0x80);
        Write(0x253, 0x99);
        Write(0x242, 0x0B);
    }

    boardsim::SimBoard& Board() { return *board_; }

private:
    std::unique_ptr<boardsim::SimBoard> board_;
    platform::board::ReplyParser parser_;
    std::uint8_t seq_ = 0;
};

TEST(BoardFirmware, StartsWithEverythingOffAndSaysSoOnce) {
    Firmware direct(VARIANT_DIRECT);
    auto& board = direct.Board();
    EXPECT_EQ(board.Port(AVR_A).ddr, 0xFF);  // outputs driven off, not floating
    EXPECT_EQ(board.Port(AVR_A).port, 0x00);
    EXPECT_EQ(board.Port(AVR_C).port, 0x00);
    EXPECT_EQ(board.Port(AVR_L).port & 0x0F, 0x0F);  // the active-low relays off
    EXPECT_EQ(board.Port(AVR_K).ddr, 0x00);          // buttons: inputs with pull-ups
    EXPECT_EQ(board.Port(AVR_K).port, 0xFF);
    EXPECT_EQ(board.PwmDuty(), 0);
    const auto first = direct.Ask(BOARD_OP_IDENTIFY);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->value0, BOARD_PROTOCOL_VERSION);
    EXPECT_EQ(first->status, BOARD_STATUS_RESET | BOARD_STATUS_DIRECT);
    EXPECT_EQ(direct.Ask(BOARD_OP_HEARTBEAT)->status, BOARD_STATUS_DIRECT);

    Firmware card(VARIANT_CARD);
    for (int port : {AVR_A, AVR_C, AVR_L, AVR_F, AVR_K, AVR_B}) EXPECT_EQ(card.Board().Port(port).ddr, 0x00) << port;
    EXPECT_EQ(card.Ask(BOARD_OP_IDENTIFY)->status, BOARD_STATUS_RESET);
}

// Control words set the six ports' directions on the card map, line for line.
TEST(BoardFirmware, ControlWordsSetDirections) {
    struct Case {
        std::uint16_t port;
        std::uint8_t control;
        int avr[3];
        std::uint8_t ddr[3];
    };
    const Case cases[] = {
        {0x243, 0x80, {AVR_A, AVR_C, AVR_L}, {0xFF, 0xFF, 0xFF}},
        {0x243, 0x89, {AVR_A, AVR_C, AVR_L}, {0xFF, 0xFF, 0x00}},  // C both halves in
        {0x243, 0x88, {AVR_A, AVR_C, AVR_L}, {0xFF, 0xFF, 0x0F}},  // C upper in
        {0x253, 0x99, {AVR_F, AVR_K, AVR_B}, {0x00, 0xFF, 0x00}},
        {0x253, 0x9B, {AVR_F, AVR_K, AVR_B}, {0x00, 0x00, 0x00}},
        {0x253, 0x82, {AVR_F, AVR_K, AVR_B}, {0xFF, 0x00, 0xFF}},
    };
    Firmware card(VARIANT_CARD);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        card.Write(c.port, c.control);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(card.Board().Port(c.avr[i]).ddr, c.ddr[i]) << i;
    }
}

// Writes reach the pins each map gives them, reads come back from the pins or the latch.
TEST(BoardFirmware, WritesReachThePinsOfEachMap) {
    struct Case {
        int variant;
        std::uint16_t port;
        std::uint8_t value;
        int avr;
        std::uint8_t mask, level;
    };
    const Case cases[] = {
        {VARIANT_CARD, 0x240, 0x5A, AVR_A, 0xFF, 0x5A},
        {VARIANT_CARD, 0x241, 0x81, AVR_C, 0xFF, 0x81},
        {VARIANT_CARD, 0x242, 0x1B, AVR_L, 0xFF, 0x1B},
        {VARIANT_CARD, 0x251, 0x7E, AVR_K, 0xFF, 0x7E},
        {VARIANT_DIRECT, 0x240, 0xA5, AVR_A, 0xFF, 0xA5},
        {VARIANT_DIRECT, 0x241, 0x0F, AVR_C, 0xFF, 0x0F},
        {VARIANT_DIRECT, 0x242, 0x1B, AVR_L, 0x0F, 0x0E},  // relay 1 on: its pin low
        {VARIANT_DIRECT, 0x242, 0xFB, AVR_L, 0x0F, 0x00},  // all four on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.variant) + " " + std::to_string(c.port));
        Firmware board(c.variant);
        board.InitCard();
        board.Write(c.port, c.value);
        EXPECT_EQ(board.Board().Port(c.avr).port & c.mask, c.level);
        EXPECT_EQ(board.Read(c.port), c.value);  // an output port reads back its latch
    }
}

TEST(BoardFirmware, BitSetAndResetChangesOneLineOfPortC) {
    Firmware card(VARIANT_CARD);
    card.InitCard();
    card.Write(0x243, 0x0B);  // bit 5 set
    EXPECT_EQ(card.Board().Port(AVR_L).port, 0x2B);
    card.Write(0x243, 0x00);  // bit 0 reset
    EXPECT_EQ(card.Board().Port(AVR_L).port, 0x2A);
}

TEST(BoardFirmware, InputsReadAsTheCardsSwitches) {
    for (int variant : {VARIANT_CARD, VARIANT_DIRECT}) {
        SCOPED_TRACE(variant);
        Firmware board(variant);
        board.InitCard();
        for (const std::uint8_t inputs : std::initializer_list<std::uint8_t>{0x00, 0x01, 0xA5, 0xFF}) {
            board.Board().SetInputs(inputs);
            EXPECT_EQ(board.Read(0x252), inputs);
        }
    }
}

// 0-12 V at the card's input is 0-5 V on A0, read as the card's 0-255.
TEST(BoardFirmware, TheAnalogInputReadsAsTheCardsByte) {
    struct Case {
        double volts;
        int byte;
    };
    const Case cases[] = {{0, 0}, {3, 64}, {6, 128}, {11.9, 253}, {12, 255}};
    Firmware direct(VARIANT_DIRECT);
    direct.InitCard();
    for (const Case& c : cases) {
        direct.Board().SetVolts(c.volts);
        direct.Run(1000);  // a conversion takes 104 us
        EXPECT_NEAR(direct.Read(0x250), c.byte, 1) << c.volts;
    }
    // On the card map the converter's bits come in on port F.
    Firmware card(VARIANT_CARD);
    card.InitCard();
    card.Board().SetVolts(6);
    EXPECT_EQ(card.Read(0x250), 128);
}

TEST(BoardFirmware, TheAnalogOutputIsAPwmDuty) {
    Firmware direct(VARIANT_DIRECT);
    direct.InitCard();
    for (const std::uint8_t duty : std::initializer_list<std::uint8_t>{200, 1, 255, 0}) {
        direct.Write(0x251, duty);
        EXPECT_EQ(direct.Board().PwmDuty(), duty);
    }
    direct.Write(0x251, 90);
    direct.Write(0x253, 0x99);  // a mode word clears the D/A too
    EXPECT_EQ(direct.Board().PwmDuty(), 0);
}

TEST(BoardFirmware, ASilentHostGetsEverythingSwitchedOff) {
    Firmware direct(VARIANT_DIRECT);
    direct.InitCard();
    direct.Write(0x240, 0xFF);
    direct.Write(0x242, 0xFB);
    direct.Write(0x251, 100);
    // Heartbeats keep it on.
    for (int i = 0; i < 5; ++i) {
        direct.Run(300'000);
        ASSERT_EQ(direct.Ask(BOARD_OP_HEARTBEAT)->status & BOARD_STATUS_WATCHDOG, 0);
    }
    EXPECT_EQ(direct.Board().Port(AVR_A).port, 0xFF);
    direct.Run(498'000);
    EXPECT_EQ(direct.Board().Port(AVR_A).port, 0xFF);
    direct.Run(3'000);
    EXPECT_EQ(direct.Board().Port(AVR_A).port, 0x00);
    EXPECT_EQ(direct.Board().Port(AVR_L).port & 0x0F, 0x0F);
    EXPECT_EQ(direct.Board().PwmDuty(), 0);
    EXPECT_EQ(direct.Ask(BOARD_OP_HEARTBEAT)->status & BOARD_STATUS_WATCHDOG, BOARD_STATUS_WATCHDOG);
    EXPECT_EQ(direct.Ask(BOARD_OP_HEARTBEAT)->status & BOARD_STATUS_WATCHDOG, 0);  // said once
    EXPECT_EQ(direct.Read(0x240), 0x00);  // the 8255s are back at reset: port A an input
}

TEST(BoardFirmware, FindsItsFramesAgainAfterGarbage) {
    const std::string garbage[] = {
        std::string("\x00\x13\xff", 3),
        std::string("\xA5", 1),                              // a false sync
        std::string("\xA5\x57\x01\x00\x0F\x00", 6),          // a write with a wrong check
        std::string("\xA5\xA5\xA5\xA5\xA5\xA5\xA5\xA5", 8),  // syncs only
    };
    Firmware direct(VARIANT_DIRECT);
    direct.InitCard();
    for (const std::string& bytes : garbage) {
        const auto reply = direct.Ask(BOARD_OP_READ, 0x00, 0, bytes);
        ASSERT_TRUE(reply) << bytes.size();
        EXPECT_EQ(reply->status & BOARD_STATUS_DROPPED, BOARD_STATUS_DROPPED);
        EXPECT_EQ(direct.Board().Port(AVR_A).port, 0x00);  // the garbled write did nothing
    }
}

TEST(BoardFirmware, RefusesWhatTheCardCannotDo) {
    struct Case {
        std::uint8_t op, port, value, reason;
    };
    const Case cases[] = {
        {BOARD_OP_WRITE, 0x03, 0xA0, BOARD_REFUSED_MODE},  // group A in mode 1
        {BOARD_OP_WRITE, 0x13, 0x84, BOARD_REFUSED_MODE},  // group B in mode 1
        {BOARD_OP_WRITE, 0x04, 0x00, BOARD_REFUSED_PORT},
        {BOARD_OP_READ, 0x20, 0x00, BOARD_REFUSED_PORT},
        {'Z', 0x00, 0x00, BOARD_REFUSED_OPCODE},
    };
    Firmware card(VARIANT_CARD);
    card.InitCard();
    for (const Case& c : cases) {
        const auto reply = card.Ask(c.op, c.port, c.value);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->op, BOARD_OP_REFUSED);
        EXPECT_EQ(reply->value0, c.op);
        EXPECT_EQ(reply->value1, c.reason);
    }
    EXPECT_EQ(card.Board().Port(AVR_A).ddr, 0xFF);  // the refused mode changed nothing
}

}  // namespace
