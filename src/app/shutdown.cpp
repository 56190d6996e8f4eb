#include "app/shutdown.h"

#include "card/ticks.h"
#include "display/graphics.h"
#include "platform/host.h"

namespace app {

TickHandlerInstallation::TickHandlerInstallation() {
    platform::TheHost().SetTickHandler(card::TickHandler, card::ManyTicksHandler);
    // A fatal graphics error leaves through std::exit, past every destructor.
    display::SetFatalExitHook(&TickHandlerInstallation::Remove);
}

void TickHandlerInstallation::Remove() {
    display::SetFatalExitHook(nullptr);
    if (platform::HostInstalled()) platform::TheHost().SetTickHandler(nullptr);
}

}  // namespace app
