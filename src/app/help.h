#pragma once
// Context help: the help file beside the program, shown for the help context in force.
#include <string>

namespace textui {
struct TEvent;
}

namespace app {

// True while a help window is shown.
extern bool HelpInUse;

// The full name of "RIDIZIV.HLP" in the current directory or the program's; empty when
// it is in neither.
std::string FindHelpFile();

// Takes the help command out of the event stream: shows the topic of `helpCtx` and clears
// the event. A missing or unreadable help file shows nothing and leaves the event as it was.
void HandleHelpCommand(textui::TEvent& event, unsigned helpCtx);

}  // namespace app
