// The host's board backend against the firmware in dronvik-boardsim: what it opens, what
// it refuses, and what it does when the board goes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "boardsimprocess.h"
#include "platform/boardbus.h"
#include "support/wait.h"

namespace {

namespace fs = std::filesystem;
using boardtests::BoardSimProcess;

class BoardBus : public ::testing::Test {
protected:
    BoardBus() {
        // mkdtemp overwrites the six X in place, so it needs a string it may write to.
        std::string pattern = (fs::temp_directory_path() / "dronvik-board-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
    }
    ~BoardBus() override { fs::remove_all(folder_); }
    // Without text no file is made and only its path comes back: the pin log is left to the
    // simulator, and the symlink test needs a name not yet taken.
    fs::path File(const std::string& name, const std::string& text = "") const {
        if (!text.empty()) std::ofstream(folder_ / name) << text;
        return folder_ / name;
    }

private:
    fs::path folder_;
};

TEST_F(BoardBus, TalksToTheBoardAsToTheCard) {
    const fs::path pins = File("pins.log");
    BoardSimProcess sim({"--pins", pins.string(), "--inputs", File("inputs.txt", "0 inputs 05\n").string()});
    std::string error;
    auto board = platform::BoardBus::Open(sim.Pty(), error);
    ASSERT_TRUE(board) << error;
    EXPECT_EQ(board->Identity().protocol, 1);
    EXPECT_TRUE(board->Identity().direct);
    board->Out(0x243, 0x80);
    board->Out(0x253, 0x99);
    // Writes go out without waiting; the read after them sees them all done, in order.
    for (int i = 0; i < 300; ++i) board->Out(0x240, static_cast<std::uint8_t>(i));
    // The loop's last value is 299, which is 0x2B as a byte; 0x5A differs from it, so the read
    // shows that this write was done too.
    board->Out(0x240, 0x5A);
    EXPECT_EQ(board->In(0x240), 0x5A);
    EXPECT_EQ(board->In(0x252), 0x05);
    EXPECT_EQ(board->In(0x300), 0xFF);  // off the card: nothing asked
    EXPECT_TRUE(board->Answering());
    const auto lines = boardtests::AwaitLines(
        pins, [](const std::vector<std::string>& got) { return !got.empty() && got.back().ends_with("PORTA 0x5A"); },
        std::chrono::seconds(5));
    // AwaitLines gives back what it has when time runs out, so an empty result is ruled out before
    // back(), and the last line is checked again.
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().ends_with("PORTA 0x5A")) << lines.back();
}

TEST_F(BoardBus, SaysWhichPinMapTheStrapPicked) {
    BoardSimProcess sim({"--variant", "card"});
    std::string error;
    auto board = platform::BoardBus::Open(sim.Pty(), error);
    ASSERT_TRUE(board) << error;
    EXPECT_FALSE(board->Identity().direct);
}

TEST_F(BoardBus, RefusesWhatIsNoBoardOrIsTaken) {
    BoardSimProcess sim;
    std::string error;
    auto first = platform::BoardBus::Open(sim.Pty(), error);
    ASSERT_TRUE(first) << error;
    EXPECT_FALSE(platform::BoardBus::Open(sim.Pty(), error));
    EXPECT_NE(error.find("in use by another program"), std::string::npos) << error;

    EXPECT_FALSE(platform::BoardBus::Open("/dev/no-such-board", error));
    EXPECT_NE(error.find("cannot open the board at /dev/no-such-board"), std::string::npos) << error;

    // The file needs some text, or File would not create it and Open would fail as for the missing
    // device above.
    EXPECT_FALSE(platform::BoardBus::Open(File("plain", "x").string(), error));
    EXPECT_NE(error.find("is not a serial line"), std::string::npos) << error;

    // A line on which nothing answers.
    int master = -1, slave = -1;
    char name[128];
    // The test holds the master end and neither reads nor answers, so the name opens as a serial
    // line that stays silent.
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    EXPECT_FALSE(platform::BoardBus::Open(name, error));
    EXPECT_EQ(error, std::string("no board answers at ") + name);
    ::close(master);
    ::close(slave);
}

TEST_F(BoardBus, ABoardThatGoesStopsAnsweringAndTakesNoTime) {
    BoardSimProcess sim;
    std::string error;
    auto board = platform::BoardBus::Open(sim.Pty(), error);
    ASSERT_TRUE(board) << error;
    board->Out(0x243, 0x80);
    sim.Kill();
    // The heartbeat finds it gone with nothing asked.
    support::WaitUntil([&] { return !board->Answering(); }, std::chrono::seconds(5));
    EXPECT_FALSE(board->Answering());
    EXPECT_FALSE(board->Fault().empty());
    // A board that is gone reads as 0xFF, as a port off the card does, and the write below must
    // return though nothing takes it.
    EXPECT_EQ(board->In(0x252), 0xFF);
    board->Out(0x240, 0x01);
}

// Between the host and the board, a line that loses the 40th byte to the board and garbles
// the 60th back: the host finds out by the replies and sends again what was lost.
class LossyLine {
public:
    // The host opens the name of hostSide_, and the relay thread carries bytes between its master
    // end host_ and the board. Both lines are set raw, so that the terminal layer neither echoes
    // nor changes a byte. The thread starts last, once the descriptors it uses are set.
    explicit LossyLine(const std::string& board) {
        char name[128];
        if (::openpty(&host_, &hostSide_, name, nullptr, nullptr) != 0) return;
        path_ = name;
        termios raw{};
        ::tcgetattr(hostSide_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(hostSide_, TCSANOW, &raw);
        board_ = ::open(board.c_str(), O_RDWR | O_NOCTTY);
        ::tcgetattr(board_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(board_, TCSANOW, &raw);
        relay_ = std::thread([this] { Relay(); });
    }
    // The thread must have ended before its descriptors are closed. On a quiet line the poll
    // timeout lets it see stop_ within about 10 ms.
    ~LossyLine() {
        stop_ = true;
        relay_.join();
        for (int fd : {host_, hostSide_, board_}) ::close(fd);
    }
    const std::string& Path() const { return path_; }

private:
    // Each direction has its own count over the life of the line, starting at 1 and including the
    // bytes exchanged during Open, so each fault happens once and what is sent again passes.
    void Relay() {
        std::size_t toBoard = 0, toHost = 0;
        while (!stop_) {
            pollfd fds[2] = {{host_, POLLIN, 0}, {board_, POLLIN, 0}};
            if (::poll(fds, 2, 10) <= 0) continue;
            std::uint8_t bytes[256];
            if (fds[0].revents & POLLIN) {
                const ssize_t got = ::read(host_, bytes, sizeof bytes);
                for (ssize_t i = 0; i < got; ++i)
                    if (++toBoard != 40) (void)!::write(board_, &bytes[i], 1);
            }
            if (fds[1].revents & POLLIN) {
                const ssize_t got = ::read(board_, bytes, sizeof bytes);
                for (ssize_t i = 0; i < got; ++i) {
                    // One bit is flipped and the length kept: 0x5A would reach the host as 0x1A.
                    if (++toHost == 60) bytes[i] ^= 0x40;
                    (void)!::write(host_, &bytes[i], 1);
                }
            }
        }
    }

    int host_ = -1, hostSide_ = -1, board_ = -1;
    std::string path_;
    std::atomic<bool> stop_ = false;
    std::thread relay_;
};

TEST_F(BoardBus, SendsAgainWhatTheLineLost) {
    BoardSimProcess sim;
    // Declared after sim and before board, so at the end the board closes first, then the relay
    // stops, then the simulator is killed.
    LossyLine line(sim.Pty());
    std::string error;
    auto board = platform::BoardBus::Open(line.Path(), error);
    ASSERT_TRUE(board) << error;
    board->Out(0x243, 0x80);
    // Bytes 40 and 60 fall in these writes and their replies.
    for (std::uint8_t value = 1; value <= 20; ++value) board->Out(0x240, value);
    EXPECT_EQ(board->In(0x240), 20);
    board->Out(0x241, 0x0F);
    EXPECT_EQ(board->In(0x241), 0x0F);
    EXPECT_TRUE(board->Answering()) << board->Fault();
}

// A board plugged back in answers again at the same name (a udev link, say).
TEST_F(BoardBus, ABoardPluggedBackInAnswersAgain) {
    const fs::path link = File("dronvik-board");
    auto first = std::make_unique<BoardSimProcess>();
    fs::create_symlink(first->Pty(), link);
    std::string error;
    auto board = platform::BoardBus::Open(link.string(), error);
    ASSERT_TRUE(board) << error;
    first.reset();
    support::WaitUntil([&] { return !board->Answering(); }, std::chrono::seconds(5));
    ASSERT_FALSE(board->Answering());

    BoardSimProcess second;
    // The link moves to the second simulator's line while board stays the same object. It was
    // opened by the link's name, so that name now leads it to the new line.
    fs::remove(link);
    fs::create_symlink(second.Pty(), link);
    support::WaitUntil([&] { return board->Answering(); }, std::chrono::seconds(10));
    ASSERT_TRUE(board->Answering()) << board->Fault();
    EXPECT_TRUE(board->Fault().empty());
    // The second simulator starts at reset, so port A needs its mode word again before it can hold
    // an output.
    board->Out(0x243, 0x80);
    board->Out(0x240, 0x3C);
    EXPECT_EQ(board->In(0x240), 0x3C);
}

}  // namespace
