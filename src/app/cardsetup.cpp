#include "app/cardsetup.h"

#include <cstdlib>
#include <variant>

#include "cardsim/carditems.h"
#include "cardsim/simulatedcard.h"
#include "platform/headless/script.h"
#include "platform/realports.h"
#include "runstatus/runpause.h"
#include "runstatus/runstatus.h"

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

}  // namespace

void CardSetup::RegisterScriptItems() {
    using Args = std::vector<std::string>;
    auto needsSimulation = [this]() -> std::string {
        return Simulation() ? std::string() : std::string("the real card has no simulated inputs");
    };
    for (const char* verb : {"inputs", "adc", "adc-source"}) {
        platform::RegisterScriptVerb(verb, [this, verb, needsSimulation](const Args& args, bool run) {
            auto change = cardsim::ParseCardItem(verb, args);
            if (const auto* usage = std::get_if<std::string>(&change)) return *usage;
            if (std::string problem = needsSimulation(); !problem.empty()) return problem;
            if (run) std::get<cardsim::CardChange>(change)(*Simulation());
            return std::string();
        });
    }
    // A run paused, resumed or stepped as the panel's buttons do it.
    const std::pair<const char*, void (*)()> pauseItems[] = {
        {"pause", runner::PauseRun}, {"resume", runner::ResumeRun}, {"step", runner::StepRun}};
    for (const auto& item : pauseItems)
        platform::RegisterScriptVerb(item.first, [verb = item.first, act = item.second](const Args& args, bool run) {
            if (!args.empty()) return std::string("usage: ") + verb;
            if (run && !runner::CurrentRunStatus().running) return std::string(verb) + ": no table is running";
            if (run) act();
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
