/*
 * Checks the half-step bytes the driver writes for its three motors, their timing, and the phases
 * it remembers between calls. Motors 1 and 2 share one port, each with its own four bits, and
 * motor 3 has another port. Steps runs a motor, checks when and where each byte went, and returns
 * the bytes for the test to compare. Phases carry over from call to call, so the order of the
 * calls within a test matters.
 */
#include <gtest/gtest.h>

#include "card_fixture.h"

namespace card {
namespace {

using cardsim::PortAccess;

class MotorTest : public CardDriverTest {
protected:
    MotorTest() {
        InitCard();
        // Leaves out InitCard's writes and time, so the first Steps call counts from 0.
        TakeAccesses();
    }
    // The bytes the steps wrote, checking that each came StepDelay after the one before.
    std::vector<std::uint8_t> Steps(std::uint8_t motor, Direction direction,
                                    std::uint16_t count) {
        StepMotor(motor, direction, count);
        // The wait also follows the last step, so nine steps take 900 ms. The 100 is the StepDelay
        // set at program start.
        EXPECT_EQ(Elapsed(), 100u * count);
        std::vector<std::uint8_t> values;
        const auto accesses = TakeAccesses();
        const std::uint16_t port = motor == 3 ? 0x241 : 0x240;
        for (std::size_t i = 0; i < accesses.size(); ++i) {
            // The expected value is taken from the access itself, so this checks time, direction
            // and port only; the caller compares the bytes.
            EXPECT_EQ(accesses[i], Out(static_cast<std::uint32_t>(100 * i), port,
                                       accesses[i].value));
            values.push_back(accesses[i].value);
        }
        return values;
    }
};

struct SequenceCase {
    const char* name;
    std::uint8_t motor;
    Direction direction;
    // The cycle has eight patterns, so the ninth write shows motor 1 coming round to its first
    // byte again. For motors 2 and 3 the nine are the all-off byte and one full cycle.
    std::vector<std::uint8_t> written;  // nine half-steps from program start
};

class MotorSequenceTest : public MotorTest,
                          public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(MotorSequenceTest, FromProgramStart) {
    const auto& param = GetParam();
    EXPECT_EQ(Steps(param.motor, param.direction, 9), param.written);
}

// Motor 1 moves before it writes; motors 2 and 3 write all-off first and lag one pattern.
INSTANTIATE_TEST_SUITE_P(
    Sequences, MotorSequenceTest,
    ::testing::Values(
        SequenceCase{"Motor1L", 1, Direction::L,
                     {0x05, 0x01, 0x09, 0x08, 0x0A, 0x02, 0x06, 0x04, 0x05}},
        SequenceCase{"Motor1D", 1, Direction::D,
                     {0x04, 0x06, 0x02, 0x0A, 0x08, 0x09, 0x01, 0x05, 0x04}},
        SequenceCase{"Motor2L", 2, Direction::L,
                     {0x00, 0x50, 0x10, 0x90, 0x80, 0xA0, 0x20, 0x60, 0x40}},
        SequenceCase{"Motor2D", 2, Direction::D,
                     {0x00, 0x40, 0x60, 0x20, 0xA0, 0x80, 0x90, 0x10, 0x50}},
        SequenceCase{"Motor3L", 3, Direction::L,
                     {0x00, 0x05, 0x01, 0x09, 0x08, 0x0A, 0x02, 0x06, 0x04}},
        SequenceCase{"Motor3D", 3, Direction::D,
                     {0x00, 0x04, 0x06, 0x02, 0x0A, 0x08, 0x09, 0x01, 0x05}}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

TEST_F(MotorTest, TurningBackMotor1TurnsAtOnceMotors2And3StepOnceMore) {
    // Motor 1 stands at the pattern it wrote last, 0x09, so turning back writes the one before it,
    // 0x01.
    EXPECT_EQ(Steps(1, Direction::L, 3), (std::vector<std::uint8_t>{0x05, 0x01, 0x09}));
    EXPECT_EQ(Steps(1, Direction::D, 2), (std::vector<std::uint8_t>{0x01, 0x05}));

    EXPECT_EQ(Steps(3, Direction::L, 3), (std::vector<std::uint8_t>{0x00, 0x05, 0x01}));
    // Motor 3 had written 0x01 but already moved on to 0x09, so that pattern still goes out before
    // it turns back.
    EXPECT_EQ(Steps(3, Direction::D, 3), (std::vector<std::uint8_t>{0x09, 0x01, 0x05}));
}

TEST_F(MotorTest, Motors1And2ShareTheirPort) {
    Steps(1, Direction::L, 2);  // motor 1 at pattern 2 (0x01), motor 2 never moved
    EXPECT_EQ(simulated.OutputLatch(0x240), 0x01);
    // Each byte carries motor 1's 0x01 in its low bits, so stepping motor 2 leaves motor 1's coils
    // as they are.
    EXPECT_EQ(Steps(2, Direction::L, 3), (std::vector<std::uint8_t>{0x01, 0x51, 0x11}));
    // Motor 2 last wrote pattern 0x10, but its phase is already at 0x90. Motor 1's step back to
    // 0x05 sends both phases, 0x95, and so moves motor 2's coils as well.
    EXPECT_EQ(Steps(1, Direction::D, 1), (std::vector<std::uint8_t>{0x95}));
    EXPECT_EQ(simulated.MotorCoils(2), 0x09);
}

TEST_F(MotorTest, PhasesOutliveInitCard) {
    Steps(1, Direction::L, 2);
    InitCard();
    // The coils are off, but the phase is kept: after 0x05 and 0x01 the next step writes 0x09
    // instead of starting over.
    EXPECT_EQ(simulated.MotorCoils(1), 0);
    TakeAccesses();
    EXPECT_EQ(Steps(1, Direction::L, 1), (std::vector<std::uint8_t>{0x09}));
}

TEST_F(MotorTest, APhaseOutOfRangeCountsAsAllOff) {
    // One value lies below the phases 1 to 9 and one above them. Both motors then write all-off
    // first and go on as from program start.
    MotorPhase[2] = 0;
    MotorPhase[3] = 200;
    EXPECT_EQ(Steps(2, Direction::D, 2), (std::vector<std::uint8_t>{0x00, 0x40}));
    EXPECT_EQ(Steps(3, Direction::L, 2), (std::vector<std::uint8_t>{0x00, 0x05}));
}

}  // namespace
}  // namespace card
