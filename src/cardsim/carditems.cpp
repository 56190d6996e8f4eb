/*
 * Turns one item of a script and its arguments into either a CardChange or an error text. Parsing
 * does all the checking and touches no card; the returned function holds the checked values by
 * copy and acts only when it is called with a card. The caller tells the two outcomes apart by the
 * variant's alternative.
 */
#include "cardsim/carditems.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "cardsim/simulatedcard.h"
#include "cardsim/sources.h"

namespace cardsim {

namespace {

// The whole text must be hex digits: from_chars takes no 0x prefix, so 0x1F stops at the x and
// fails the end test. 100 parses as 256 and fails the last test.
bool ParseHexByte(const std::string& text, unsigned& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return ec == std::errc() && end == text.data() + text.size() && value <= 0xFF;
}

// When strtod converts nothing it leaves end at the start, which for an empty text is also its
// end, hence the separate test. NaN fails the range comparisons and is refused.
bool ParseNumber(const std::string& text, double low, double high, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && value >= low && value <= high;
}

std::variant<CardChange, std::string> ParseSource(const std::vector<std::string>& args) {
    using Source = AnalogWiring::Source;
    const std::string source = args.empty() ? std::string() : args[0];
    double seconds = 0;
    if (args.size() == 1 && (source == "manual" || source == "dac")) {
        const Source chosen = source == "dac" ? Source::Dac : Source::Manual;
        return CardChange([chosen](SimulatedCard& card) {
            // Reads the wiring when the change runs, not when it is parsed, and replaces just the
            // source, so an earlier lag or period time is kept.
            AnalogWiring wiring = card.Wiring();
            wiring.source = chosen;
            card.SetAnalogWiring(wiring);
        });
    }
    if (args.size() == 2 && source == "lag" && ParseNumber(args[1], kMinLagSeconds, kMaxLagSeconds, seconds))
        return CardChange([seconds](SimulatedCard& card) {
            AnalogWiring wiring = card.Wiring();
            wiring.source = Source::Lag;
            wiring.lagSeconds = seconds;
            card.SetAnalogWiring(wiring);
        });
    if (args.size() == 2 && (source == "sine" || source == "triangle") &&
        ParseNumber(args[1], kMinPeriodSeconds, kMaxPeriodSeconds, seconds)) {
        const Source chosen = source == "sine" ? Source::Sine : Source::Triangle;
        return CardChange([chosen, seconds](SimulatedCard& card) {
            AnalogWiring wiring = card.Wiring();
            wiring.source = chosen;
            wiring.periodSeconds = seconds;
            card.SetAnalogWiring(wiring);
        });
    }
    return std::string("usage: adc-source manual|dac|lag SECONDS (0.1 to 10)|sine SECONDS|triangle SECONDS (0.5 to 600)");
}

}  // namespace

bool IsCardItem(std::string_view verb) { return verb == "inputs" || verb == "adc" || verb == "adc-source"; }

std::variant<CardChange, std::string> ParseCardItem(std::string_view verb, const std::vector<std::string>& args) {
    if (verb == "inputs") {
        unsigned switches = 0;
        if (args.size() != 1 || !ParseHexByte(args[0], switches)) return std::string("usage: inputs HEX (00 to FF)");
        return CardChange([switches](SimulatedCard& card) { card.SetInputs(static_cast<std::uint8_t>(switches)); });
    }
    if (verb == "adc") {
        double volts = 0;
        // Infinite bounds let a well-formed number through to the range test below: adc 15 gets
        // the out-of-range text, adc abc the usage line.
        if (args.size() != 1 || !ParseNumber(args[0], -HUGE_VAL, HUGE_VAL, volts))
            return std::string("usage: adc VOLTS (0 to 12)");
        if (volts < 0 || volts > 12) return "adc: " + args[0] + " is out of range: 0 to 12 V";
        return CardChange([volts](SimulatedCard& card) { card.SetAnalogVolts(volts); });
    }
    if (verb == "adc-source") return ParseSource(args);
    return "unknown card item: " + std::string(verb);
}

}  // namespace cardsim
