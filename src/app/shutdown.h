#pragma once
// The tick handler is on the host's tick source exactly while the program runs: from
// start-up to shutdown, and it is taken off on every way out (quit, fatal graphics error,
// signal, closed window).
namespace app {

class TickHandlerInstallation {
public:
    TickHandlerInstallation();
    ~TickHandlerInstallation() { Remove(); }
    TickHandlerInstallation(const TickHandlerInstallation&) = delete;
    TickHandlerInstallation& operator=(const TickHandlerInstallation&) = delete;
    static void Remove();
};

}  // namespace app
