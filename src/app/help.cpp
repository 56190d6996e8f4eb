/*
 * Answers the help command by looking up the help file, checking that it reads well and running
 * its window modally, with a shared flag that bars nesting.
 */
#include "app/help.h"

#include <memory>

#include "platform/dos.h"
#include "textui/app.h"
#include "textui/helpview.h"
#include "textui/stream.h"

namespace app {
namespace dos = platform::dos;
using namespace textui;

bool HelpInUse = false;

std::string FindHelpFile() {
    const std::string program =
        dos::DosMajorVersion() < 3 ? dos::FSearch("DRONVIK.EXE", dos::GetEnv("PATH")) : dos::ProgramPath();
    // For C:\DRONVIK\DRONVIK.EXE this ends as C:\DRONVIK; with no separator, npos + 1 wraps to 0
    // and the directory is empty.
    std::string directory = program.substr(0, program.find_last_of("\\:") + 1);
    if (!directory.empty() && directory.back() == '\\') directory.pop_back();
    return dos::FSearch("RIDIZIV.HLP", directory);
}

void HandleHelpCommand(TEvent& event, unsigned helpCtx) {
    // ExecView handles events until the window closes, so a help command given there could come
    // back here.
    if (event.what != evCommand || event.message.command != cmHelp || HelpInUse) return;
    HelpInUse = true;
    auto stream = std::make_unique<TDosStream>(FindHelpFile(), stOpenRead);
    if (stream->status == stOk) {
        auto helpFile = std::make_unique<THelpFile>(std::move(stream));
        // A damaged file leaves its stream in error: then it is as if there were none.
        if (helpFile->Stream().status == stOk) {
            if (auto window = TProgram::application->ValidView(
                    std::make_unique<THelpWindow>(std::move(helpFile), static_cast<int>(helpCtx))))
                TProgram::application->ExecView(window.get());  // in front of open menus
            // Reached even when ValidView yields no window: a readable file is enough to consume
            // the command.
            event.what = evNothing;
        }
    }
    HelpInUse = false;
}

}  // namespace app
