#include "app/cardsetup.h"

#include <charconv>
#include <cstdlib>

#include "cardsim/simulatedcard.h"
#include "cardsim/sources.h"
#include "platform/headless/script.h"
#include "platform/realports.h"

namespace app {
namespace {

class SimulatedCardSetup final : public CardSetup {
public:
    explicit SimulatedCardSetup(cardsim::Tracing tracing) : card_(tracing) {}
    platform::PortBus& Bus() override { return card_; }
    cardsim::SimulatedCard* Simulation() override { return &card_; }

private:
    cardsim::SimulatedCard card_;
};

class RealCardSetup final : public CardSetup {
public:
    explicit RealCardSetup(std::unique_ptr<platform::PortBus> ports) : ports_(std::move(ports)) {}
    platform::PortBus& Bus() override { return *ports_; }
    cardsim::SimulatedCard* Simulation() override { return nullptr; }

private:
    std::unique_ptr<platform::PortBus> ports_;
};

template <class T>
bool ParseWhole(const std::string& text, T& value, int base = 10) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseVolts(const std::string& text, double& volts) {
    char* end = nullptr;
    volts = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && volts >= 0.0 && volts <= 12.0;
}

}  // namespace

void CardSetup::RegisterScriptItems() {
    using Args = std::vector<std::string>;
    auto needsSimulation = [this]() -> std::string {
        return Simulation() ? std::string() : std::string("the real card has no simulated inputs");
    };
    platform::RegisterScriptVerb("inputs", [this, needsSimulation](const Args& args, bool run) {
        unsigned switches = 0;
        if (args.size() != 1 || !ParseWhole(args[0], switches, 16) || switches > 0xFF)
            return std::string("usage: inputs HEX (00 to FF)");
        if (std::string problem = needsSimulation(); !problem.empty()) return problem;
        if (run) Simulation()->SetInputs(static_cast<std::uint8_t>(switches));
        return std::string();
    });
    platform::RegisterScriptVerb("adc", [this, needsSimulation](const Args& args, bool run) {
        double volts = 0;
        if (args.size() != 1 || !ParseVolts(args[0], volts)) return std::string("usage: adc VOLTS (0 to 12)");
        if (std::string problem = needsSimulation(); !problem.empty()) return problem;
        if (run) Simulation()->SetAnalogVolts(volts);
        return std::string();
    });
    platform::RegisterScriptVerb("adc-source", [this, needsSimulation](const Args& args, bool run) {
        using Source = cardsim::AnalogWiring::Source;
        auto parseSeconds = [](const std::string& text, double low, double high, double& seconds) {
            char* end = nullptr;
            seconds = std::strtod(text.c_str(), &end);
            return !text.empty() && end == text.c_str() + text.size() && seconds >= low && seconds <= high;
        };
        cardsim::AnalogWiring wiring = Simulation() ? Simulation()->Wiring() : cardsim::AnalogWiring();
        const std::string source = args.empty() ? std::string() : args[0];
        bool fine = false;
        if (args.size() == 1) {
            wiring.source = source == "dac" ? Source::Dac : Source::Manual;
            fine = source == "manual" || source == "dac";
        } else if (args.size() == 2 && source == "lag") {
            wiring.source = Source::Lag;
            fine = parseSeconds(args[1], cardsim::kMinLagSeconds, cardsim::kMaxLagSeconds, wiring.lagSeconds);
        } else if (args.size() == 2 && (source == "sine" || source == "triangle")) {
            wiring.source = source == "sine" ? Source::Sine : Source::Triangle;
            fine = parseSeconds(args[1], cardsim::kMinPeriodSeconds, cardsim::kMaxPeriodSeconds,
                                wiring.periodSeconds);
        }
        if (!fine)
            return std::string("usage: adc-source manual|dac|lag SECONDS (0.1 to 10)|sine SECONDS|triangle SECONDS (0.5 to 600)");
        if (std::string problem = needsSimulation(); !problem.empty()) return problem;
        if (run) Simulation()->SetAnalogWiring(wiring);
        return std::string();
    });
    platform::RegisterScriptVerb("trace", [this, needsSimulation](const Args& args, bool run) {
        if (args.size() != 1) return std::string("usage: trace PATH");
        if (std::string problem = needsSimulation(); !problem.empty()) return problem;
        return run ? Simulation()->WriteTraceCsv(args[0]) : std::string();
    });
}

std::unique_ptr<CardSetup> OpenCard(bool traced, std::string* error) {
    const char* choice = std::getenv("DRONVIK_CARD");
    const std::string card = choice ? choice : "";
    if (card.empty() || card == "sim")
        return std::make_unique<SimulatedCardSetup>(traced ? cardsim::Tracing::On : cardsim::Tracing::Off);
    if (card == "ports") {
        auto ports = platform::OpenRealPorts(*error);
        if (!ports) return nullptr;
        return std::make_unique<RealCardSetup>(std::move(ports));
    }
    *error = "DRONVIK_CARD must be sim or ports, not " + card;
    return nullptr;
}

}  // namespace app
