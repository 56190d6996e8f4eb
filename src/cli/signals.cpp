/*
 * Replays the port accesses of a recorded run to get each signal's values over time. RulesOf pairs
 * the signals of a table kind with functions that read their value from a Ports. SignalsOf feeds
 * the trace into one Ports, asks the rules after each access and notes a change where a value
 * differs. The input switches take a second pass, over the record's inputs. Without a trace the
 * outputs and converters keep their single starting value of 0.
 */
#include "cli/signals.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "card/card.h"

namespace cli {

namespace {

// What the card's ports hold, as the trace tells it.
struct Ports {
    std::uint8_t outputsLow = 0, outputsHigh = 0, relays = 0, dac = 0, inputs = 0, adc = 0;
    // The low port gives bits 0 to 7 and the high port bits 8 to 15: high 0x01 with low 0x80 is
    // 0x0180.
    unsigned Pins() const { return outputsLow | unsigned{outputsHigh} << 8; }

    // A read touches just the inputs or the A/D, a write just the output side; accesses to other
    // ports change nothing.
    void Take(const cardsim::PortAccess& access) {
        using Direction = cardsim::PortAccess::Direction;
        const std::uint8_t value = access.value;
        if (access.direction == Direction::In) {
            if (access.port == card::kPortInputs) inputs = value;
            if (access.port == card::kPortAnalogIn) adc = value;
            return;
        }
        switch (access.port) {
        case card::kPortOutputsLow: outputsLow = value; break;
        case card::kPortOutputsHigh: outputsHigh = value; break;
        case card::kPortRelays: relays = value; break;
        case card::kPortAnalogOut: dac = value; break;
        // A mode word clears its chip's output latches.
        case card::kPortControl1: outputsLow = outputsHigh = relays = 0; break;
        case card::kPortControl2: dac = 0; break;
        default: break;
        }
    }
};

struct SignalRule {
    Signal signal;
    std::function<int(const Ports&)> value;
};

// The order of the pushes is the order SignalsOf returns, so a new signal has to go in at its
// column's place.
std::vector<SignalRule> RulesOf(tables::TableKind kind) {
    std::vector<SignalRule> rules;
    // Adds `count` signals numbered from 1, signal k + 1 reading bit k of the field: inputs of
    // 0x05 give V1 = 1, V2 = 0, V3 = 1. The rule copies `field` and `k`, as it outlives this call.
    const auto bits = [&](const char* prefix, int count, Signal::Kind signalKind, bool written, auto field) {
        for (int k = 0; k < count; ++k)
            rules.push_back({{prefix + std::to_string(k + 1), signalKind, written, {}},
                             [field, k](const Ports& ports) { return static_cast<int>(field(ports) >> k & 1u); }});
    };
    const auto inputs = [](const Ports& ports) { return unsigned{ports.inputs}; };
    const auto pins = [](const Ports& ports) { return ports.Pins(); };
    // The relays are in the upper four bits of their port: 0x30 becomes 3, so R1 and R2 are on.
    const auto relays = [](const Ports& ports) { return unsigned{ports.relays} >> 4; };
    const auto converters = [&] {
        rules.push_back({{"D/A", Signal::Kind::Analog, true, {}}, [](const Ports& ports) { return int{ports.dac}; }});
        rules.push_back({{"A/D", Signal::Kind::Analog, false, {}}, [](const Ports& ports) { return int{ports.adc}; }});
    };
    switch (kind) {
    case tables::tkGeneral:
        bits("V", 8, Signal::Kind::Input, false, inputs);
        bits("I", 12, Signal::Kind::Output, true, pins);
        bits("R", 4, Signal::Kind::Output, true, relays);
        converters();
        break;
    case tables::tkTrafficLight: {
        bits("V", 4, Signal::Kind::Input, false, inputs);
        // Red of lights 1 and 2 on pins 0 and 1, yellow on 4 and 5, green on 8 and 9.
        constexpr std::pair<const char*, int> kLamps[] = {{"RD1", 0}, {"RU1", 4}, {"ZE1", 8},
                                                          {"RD2", 1}, {"RU2", 5}, {"ZE2", 9}};
        for (const auto& [name, bit] : kLamps)
            rules.push_back({{name, Signal::Kind::Output, true, {}},
                             [bit = bit](const Ports& ports) { return static_cast<int>(ports.Pins() >> bit & 1u); }});
        break;
    }
    default:
        bits("V", 2, Signal::Kind::Input, false, inputs);
        bits("R", 2, Signal::Kind::Output, true, relays);
        converters();
        break;
    }
    return rules;
}

}  // namespace

// Finds the first change later than `ms` and takes the one before it, so a change counts from its
// own millisecond on. With changes at 0, 500 and 900 ms, both 500 and 899 give the second. The
// changes must be in time order.
int Signal::ValueAt(std::uint32_t ms) const {
    const auto after = std::upper_bound(changes.begin(), changes.end(), ms,
                                        [](std::uint32_t t, const Change& change) { return t < change.ms; });
    return after == changes.begin() ? 0 : std::prev(after)->value;
}

std::string Signal::Shown(int value) const {
    if (kind != Kind::Analog) return std::to_string(value);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f V", card::ByteToVolts(static_cast<std::uint8_t>(value)));
    return text;
}

std::vector<Signal> SignalsOf(tables::TableKind kind, const RunRecord& record) {
    std::vector<SignalRule> rules = RulesOf(kind);
    // The starting 0 at 0 ms also means that back() below has an entry to look at.
    for (SignalRule& rule : rules) rule.signal.changes.push_back({});
    Ports ports;
    // Ticks are used just when there is one for each access; otherwise the changes carry tick 0
    // and the index below is not used.
    const bool ticked = record.ticks.size() == record.trace.size();
    for (std::size_t i = 0; i < record.trace.size(); ++i) {
        const cardsim::PortAccess& access = record.trace[i];
        ports.Take(access);
        for (SignalRule& rule : rules) {
            if (rule.signal.kind == Signal::Kind::Input) continue;
            const int value = rule.value(ports);
            auto& changes = rule.signal.changes;
            if (value == changes.back().value) continue;
            // One millisecond keeps one value, its last. If the D/A holds 10 and at 40 ms goes to
            // 0 and back to 10, the 0 is pushed and then popped, leaving no trace of the dip. If
            // it ends at 7 instead, the entry becomes 7 and keeps the tick of the first change.
            if (changes.back().ms != access.ms) changes.push_back({access.ms, ticked ? record.ticks[i] : 0, value});
            else if (changes.size() > 1 && changes[changes.size() - 2].value == value) changes.pop_back();  // back within the moment
            else changes.back().value = value;
        }
    }
    // The switches as set, not as the rows read them: under one scenario every run has the same.
    for (const auto& [ms, switches, line] : record.inputs) {
        ports.inputs = switches;
        for (SignalRule& rule : rules) {
            if (rule.signal.kind != Signal::Kind::Input) continue;
            const int value = rule.value(ports);
            auto& changes = rule.signal.changes;
            // Settings at 0 ms replace the starting value, so the last of them holds. Later
            // changes carry tick 0, as the record has no tick for the switches.
            if (ms == 0) changes.back().value = value;
            else if (value != changes.back().value) changes.push_back({ms, 0, value});
        }
    }
    std::vector<Signal> signals;
    for (SignalRule& rule : rules) signals.push_back(std::move(rule.signal));
    return signals;
}

}  // namespace cli
