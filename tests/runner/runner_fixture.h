#pragma once
// A run on the simulated card in virtual time. Tables are written to drive C: from row
// records; every card access is kept with UptimeTicks and RowCounter as they stood then;
// a key is pressed the first time a condition holds, tested at every access and tick
// (ticks come one by one until then, and at once in long waits after).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cardsim/simulatedcard.h"
#include "support/headless_fixture.h"
#include "tables/rowrecord.h"
#include "textui/stream.h"

namespace runner_testing {

struct Access {
    cardsim::PortAccess port;
    std::uint32_t uptimeTicks = 0;
    std::uint16_t rowCounter = 0;
};

class RunnerTest : public testing_support::HeadlessTest {
protected:
    RunnerTest();
    ~RunnerTest() override;

    // Writes the table file of the rows' kind and opens a stream on it.
    template <typename Row>
    textui::TDosStream& Table(const std::vector<Row>& rows) {
        std::string bytes(tables::KindInfo(KindOf(rows)).FileHeader);
        for (const Row& row : rows) bytes.append(row.bytes.begin(), row.bytes.end());
        return OpenTable(bytes);
    }

    // `act` runs once, at the first access or tick at which `condition` holds.
    void ActWhen(std::function<bool()> condition, std::function<void()> act) {
        condition_ = std::move(condition);
        act_ = std::move(act);
        acted_ = false;
    }
    // A key is pushed that way.
    void PressKeyWhen(std::function<bool()> condition);
    // Called after every access is recorded.
    void WatchAccesses(std::function<void(const Access&)> watcher) { watcher_ = std::move(watcher); }

    // Accesses after the three of InitCard.
    std::vector<Access> RunAccesses() const;
    // The same as lines like "out 240 01" and "in 252 00".
    std::vector<std::string> RunLines() const;
    // How often `port` was written with `value` so far.
    int Writes(std::uint16_t port, std::uint8_t value) const;
    // Output words (0x240 then 0x241) written so far, with RowCounter at the time.
    struct OutputWrite {
        std::uint16_t word;
        std::uint16_t rowCounter;
    };
    std::vector<OutputWrite> OutputWords() const;

    cardsim::SimulatedCard card;
    std::vector<Access> accesses;

private:
    class StampingBus;
    static void OnTick();
    static bool OnManyTicks(std::uint64_t ticks);
    void CheckCondition();
    textui::TDosStream& OpenTable(const std::string& bytes);
    static tables::TableKind KindOf(const std::vector<tables::GeneralRow>&) { return tables::tkGeneral; }
    static tables::TableKind KindOf(const std::vector<tables::TrafficLightRow>&) { return tables::tkTrafficLight; }
    static tables::TableKind KindOf(const std::vector<tables::MeasurementRow>&) { return tables::tkMeasurement; }

    std::unique_ptr<StampingBus> bus_;
    std::unique_ptr<textui::TDosStream> stream_;
    std::function<bool()> condition_;
    std::function<void()> act_;
    std::function<void(const Access&)> watcher_;
    bool acted_ = false;
};

// "in 252 00" / "out 240 01"
std::string Line(const cardsim::PortAccess& access);
std::string Hex(std::uint8_t value);  // "0B"
std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts);

// Rows from their text fields and numeric fields.
template <typename Row, typename Field>
Row MakeRow(std::initializer_list<std::pair<Field, std::string_view>> texts,
            std::initializer_list<std::pair<Field, double>> values) {
    Row row;
    for (const auto& [field, text] : texts) row.SetText(field, text);
    for (const auto& [field, value] : values) row.SetValue(field, value);
    return row;
}
inline tables::GeneralRow General(std::initializer_list<std::pair<tables::GeneralField, std::string_view>> texts,
                                  std::initializer_list<std::pair<tables::GeneralField, double>> values = {}) {
    return MakeRow<tables::GeneralRow>(texts, values);
}
inline tables::TrafficLightRow TrafficLight(
    std::initializer_list<std::pair<tables::TrafficLightField, std::string_view>> texts,
    std::initializer_list<std::pair<tables::TrafficLightField, double>> values = {}) {
    return MakeRow<tables::TrafficLightRow>(texts, values);
}
inline tables::MeasurementRow Measurement(
    std::initializer_list<std::pair<tables::MeasurementField, std::string_view>> texts,
    std::initializer_list<std::pair<tables::MeasurementField, double>> values = {}) {
    return MakeRow<tables::MeasurementRow>(texts, values);
}

// A general row that switches on the outputs of `word` (bit k-1 = output k).
tables::GeneralRow OutputRow(std::uint16_t word, std::string_view comment = {});

}  // namespace runner_testing
