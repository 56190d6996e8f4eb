/*
 * Runs the table runners against a simulated card and records what they do to its ports. The
 * constructor puts a bus between host and card that stamps each access with the tick count and row
 * counter. After each access and each single tick the fixture tests the pending condition and acts
 * once when it holds, which is how a test presses a key or stops a run at an exact point. The
 * other functions build tables and rows and turn the recorded accesses into text that is easy to
 * compare.
 */
#include "runner/runner_fixture.h"

#include <cstdio>

#include "card/card.h"
#include "display/display_fixture.h"
#include "display/graphics.h"
#include "platform/file.h"
#include "platform/keys.h"
#include "runner/runner.h"
#include "runner/runstate.h"

namespace runner_testing {
namespace {

// The port accesses of InitCard at the start of a run, which RunAccesses leaves out.
constexpr std::size_t kInitCardAccesses = 3;
constexpr platform::KeyCode kKeyQ = 0x1071;
constexpr const char* kTablePath = "C:\\TABELA.DAT";

// The tick handlers are passed to the host without an object, so they find the running test here.
RunnerTest* currentTest = nullptr;

}  // namespace

class RunnerTest::StampingBus final : public platform::PortBus {
public:
    explicit StampingBus(RunnerTest& test) : test_(test) {}
    std::uint8_t In(std::uint16_t port) override {
        const std::uint8_t value = test_.card.In(port);
        Stamp();
        return value;
    }
    void Out(std::uint16_t port, std::uint8_t value) override {
        test_.card.Out(port, value);
        Stamp();
    }

private:
    // The card has handled the access by now, so the last trace entry is this one. It is stored
    // before the watcher and the condition run, because both may look at accesses.back().
    void Stamp() {
        test_.accesses.push_back({test_.card.Trace().back(), card::ReadUptimeTicks(), runner::RowCounter});
        if (test_.watcher_) test_.watcher_(test_.accesses.back());
        test_.CheckCondition();
    }
    RunnerTest& test_;
};

// The bus is installed after the drivers are set up, so accesses holds nothing from the setup.
RunnerTest::RunnerTest() : bus_(std::make_unique<StampingBus>(*this)) {
    currentTest = this;
    display_testing::InstallDriverFiles("C:\\");
    display::InitDisplay();
    card::InitCardDriver();
    runner::InitRunners();
    host().SetPorts(bus_.get());
    host().SetTickHandler(OnTick, OnManyTicks);
    card::RunTicks = 0;
}

// Unhooks the host first, while the bus and the test's members still exist.
RunnerTest::~RunnerTest() {
    host().SetTickHandler(nullptr);
    host().SetPorts(nullptr);
    currentTest = nullptr;
}

void RunnerTest::OnTick() {
    card::TickHandler();
    if (currentTest) currentTest->CheckCondition();
}

// Refuses a jump over many ticks while a condition is pending, since the jump could pass the one
// tick it waits for, such as a count of exactly 182. Once the action is done, the card's handler
// decides.
bool RunnerTest::OnManyTicks(std::uint64_t ticks) {
    const bool waiting = currentTest && currentTest->condition_ && !currentTest->acted_;
    return !waiting && card::ManyTicksHandler(ticks);
}

void RunnerTest::PressKeyWhen(std::function<bool()> condition) {
    ActWhen(std::move(condition), [this] { host().PushKey(kKeyQ); });
}

void RunnerTest::CheckCondition() {
    if (acted_ || !condition_ || !condition_()) return;
    // Set before the action runs: an action that lets time pass, such as a pause, brings more
    // ticks and accesses back here and must not start again.
    acted_ = true;
    act_();
}

// The inner block ends the written file's life before the stream opens the same path. The fixture
// owns the stream, so the reference holds until the next call or the end of the test.
textui::TDosStream& RunnerTest::OpenTable(const std::string& bytes) {
    {
        platform::DosFile file;
        EXPECT_TRUE(file.Open(kTablePath, platform::DosFile::Mode::Create));
        EXPECT_TRUE(file.Write(bytes.data(), bytes.size()));
    }
    stream_ = std::make_unique<textui::TDosStream>(kTablePath, textui::stOpen);
    EXPECT_EQ(stream_->status, textui::stOk);
    return *stream_;
}

std::vector<Access> RunnerTest::RunAccesses() const {
    // Conditions call this while InitCard is still at work, when there may be fewer than three
    // accesses.
    if (accesses.size() < kInitCardAccesses) return {};
    return {accesses.begin() + kInitCardAccesses, accesses.end()};
}

std::vector<std::string> RunnerTest::RunLines() const {
    std::vector<std::string> lines;
    for (const Access& access : RunAccesses()) lines.push_back(Line(access.port));
    return lines;
}

// Searches all accesses, those of InitCard included, unlike RunLines and OutputWords.
int RunnerTest::Writes(std::uint16_t port, std::uint8_t value) const {
    int count = 0;
    for (const Access& access : accesses)
        if (access.port.direction == cardsim::PortAccess::Direction::Out && access.port.port == port &&
            access.port.value == value)
            ++count;
    return count;
}

// A word counts only when the high byte is written directly after the low one: 0x01 then 0x08
// gives 0x801. The row counter is taken from the low write.
std::vector<RunnerTest::OutputWrite> RunnerTest::OutputWords() const {
    std::vector<OutputWrite> words;
    const std::vector<Access> run = RunAccesses();
    for (std::size_t i = 0; i + 1 < run.size(); ++i) {
        const cardsim::PortAccess& low = run[i].port;
        const cardsim::PortAccess& high = run[i + 1].port;
        if (low.direction == cardsim::PortAccess::Direction::Out && low.port == card::kPortOutputsLow &&
            high.direction == cardsim::PortAccess::Direction::Out && high.port == card::kPortOutputsHigh)
            words.push_back({static_cast<std::uint16_t>(low.value | high.value << 8), run[i].rowCounter});
    }
    return words;
}

std::string Line(const cardsim::PortAccess& access) {
    char text[16];
    std::snprintf(text, sizeof text, "%s %03X %02X",
                  access.direction == cardsim::PortAccess::Direction::In ? "in" : "out", access.port,
                  access.value);
    return text;
}

std::string Hex(std::uint8_t value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Bit k - 1 of the word switches output k on, so 0x801 sets I1 and I12. Outputs whose bit is 0
// stay empty, and bits above the twelfth are ignored.
tables::GeneralRow OutputRow(std::uint16_t word, std::string_view comment) {
    tables::GeneralRow row;
    for (int k = 1; k <= 12; ++k)
        if (word >> (k - 1) & 1u) row.SetText(tables::Nth(tables::GeneralField::I1, k), "1");
    if (!comment.empty()) row.SetText(tables::GeneralField::Komentar, comment);
    return row;
}

}  // namespace runner_testing
