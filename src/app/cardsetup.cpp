#include "app/cardsetup.h"

#include <cstdlib>
#include <variant>

#include "app/boardsetup.h"
#include "cardsim/carditems.h"
#include "cardsim/recordingbus.h"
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
    const std::vector<cardsim::PortAccess>* Trace() const override { return &card_.Trace(); }

private:
    cardsim::SimulatedCard card_;
};

}  // namespace

ExternalCardSetup::ExternalCardSetup(std::unique_ptr<platform::PortBus> ports, bool traced)
    : ports_(std::move(ports)) {
    if (traced) recording_ = std::make_unique<cardsim::RecordingBus>(*ports_);
}

ExternalCardSetup::~ExternalCardSetup() = default;

platform::PortBus& ExternalCardSetup::Bus() {
    return recording_ ? static_cast<platform::PortBus&>(*recording_) : *ports_;
}

const std::vector<cardsim::PortAccess>* ExternalCardSetup::Trace() const {
    return recording_ ? &recording_->Trace() : nullptr;
}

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
    platform::RegisterScriptVerb("trace", [this](const Args& args, bool run) {
        if (args.size() != 1) return std::string("usage: trace PATH");
        if (!Trace()) return std::string("the card's accesses are not kept");
        return run ? cardsim::WriteTraceCsv(args[0], *Trace()) : std::string();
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
        return std::make_unique<ExternalCardSetup>(std::move(ports), traced);
    }
#ifndef __EMSCRIPTEN__
    if (card == "board") return OpenBoardCard("", traced, error);
    if (card.starts_with("board:")) return OpenBoardCard(card.substr(6), traced, error);
#endif
    *error = "DRONVIK_CARD must be sim, ports, board or board:DEVICE, not " + card;
    return nullptr;
}

}  // namespace app
