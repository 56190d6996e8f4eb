// dronvik: the workbench in a window, or headless from a script.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/cardsetup.h"
#include "app/firststart.h"
#include "app/options.h"
#include "cardpanel/boardpanel.h"
#include "cardpanel/cardpanel.h"
#include "cli/commands.h"
#include "platform/adapter.h"
#include "platform/dos.h"
#include "platform/headless/headless_host.h"
#ifdef __EMSCRIPTEN__
#include "app/pagecard.h"
#include "platform/web/web_host.h"
#include "platform/web/webserial.h"
using WindowHost = platform::WebHost;  // the "window" is the browser page
#else
#include "platform/sdl/sdl_host.h"
#include "serve/serve.h"
using WindowHost = platform::SdlHost;
#endif

namespace {

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "dronvik: %s\n", message.c_str());
    return code;
}

std::unique_ptr<platform::HeadlessHost> MakeHeadlessHost(const app::Options& options, std::string* error) {
    auto script = platform::ReadScriptFile(options.scriptPath, error);
    if (!script) return nullptr;
    auto host = std::make_unique<platform::HeadlessHost>(
        options.realtime ? platform::HeadlessHost::Clock::Real : platform::HeadlessHost::Clock::Virtual);
    host->SetScript(std::move(*script));
    return host;
}

}  // namespace

int main(int argc, char** argv) {
#ifndef __EMSCRIPTEN__
    if (argc > 1 && std::string(argv[1]) == "serve")
        return serve::RunServe(std::vector<std::string>(argv + 2, argv + argc), std::cin, std::cout, std::cerr);
#endif
    if (argc > 1 && cli::IsToolArgument(argv[1]))
        return cli::RunTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);

    std::string error;
    const auto options = app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!options) return Fail(2, error + "\n" + cli::ProgramUsage());

    if (std::string problem = platform::AdapterSettingProblem(); !problem.empty()) return Fail(1, problem);
    // The card comes first: a real card that cannot be reached stops us before any window.
#ifdef __EMSCRIPTEN__
    // The page's card is the simulated one or the board the user connects.
    auto card = app::OpenPageCard(
        options->headless,
        {platform::web::TakeOfferedBoardLine,
         [](app::PageCardState state, const platform::BoardIdentity& board, const std::string& reason) {
             platform::web::ShowCard(static_cast<int>(state), board, reason);
         },
         [](const platform::BoardBus& board) -> std::unique_ptr<platform::SidePanel> {
             return std::make_unique<cardpanel::BoardPanel>(board);
         }});
#else
    auto card = app::OpenCard(options->headless, &error);
    if (!card) return Fail(1, error);
#endif

    // The installation pointed INICPATH at the program's folder, where the driver file lies.
    ::setenv("INICPATH", "C:\\DRONVIK", 0);

    const auto driveRoot = platform::dos::DefaultDriveRoot(error);
    if (!driveRoot) return Fail(1, error);
    if (std::string problem = platform::dos::MountDriveC(*driveRoot); !problem.empty()) return Fail(1, problem);
    if (std::string problem = app::PrepareDriveC(app::InstalledDataDir()); !problem.empty()) return Fail(1, problem);

    std::unique_ptr<platform::Host> host;
    platform::HeadlessHost* headless = nullptr;
    if (options->headless) {
        card->RegisterScriptItems();
        auto made = MakeHeadlessHost(*options, &error);
        if (!made) return Fail(2, error);
        headless = made.get();
        host = std::move(made);
    } else {
        host = WindowHost::Create(&error);
        if (!host) return Fail(1, error);
    }
    platform::SetHost(host.get());
    host->SetPorts(&card->Bus());
    card->Watch(*host);
    // The simulated card can be played with beside the screen, and the USB board says there
    // whether it answers; DRONVIK_PANEL=off starts with the panel hidden (Ctrl-F12 shows it).
    std::unique_ptr<platform::SidePanel> panel;
    if (card->Simulation()) panel = std::make_unique<cardpanel::CardPanel>(*card->Simulation());
    if (card->Board()) panel = std::make_unique<cardpanel::BoardPanel>(*card->Board());
    if (panel) {
        host->SetSidePanel(panel.get());
        const char* shown = std::getenv("DRONVIK_PANEL");
        host->sidePanelShown = !(shown && std::string(shown) == "off");
    }
    platform::InstallQuitSignals();

    int code = app::RunWorkbench();

    if (headless && !headless->ScriptError().empty()) code = Fail(3, headless->ScriptError());
    host->SetSidePanel(nullptr);
    platform::SetHost(nullptr);
    return code;
}
