#include "support/window_sync.h"

#include <SDL.h>
#include <SDL_syswm.h>

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>

namespace testing_support {

void SyncWithDisplay(platform::SdlHost& host) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Without a window manager the display applies each request at once: after a round
    // trip the answers to all of them wait in the connection, and one pump takes them.
    if (SDL_GetWindowWMInfo(host.Window(), &info) && info.subsystem == SDL_SYSWM_X11)
        XSync(info.info.x11.display, False);
    host.EventPending();
}

bool ResizeWindow(platform::SdlHost& host, int width, int height) {
    SDL_SetWindowSize(host.Window(), width, height);
    SyncWithDisplay(host);
    int w = 0, h = 0;
    SDL_GetWindowSize(host.Window(), &w, &h);
    return w == width && h == height;
}

bool WaitForPresent(platform::SdlHost& host, std::chrono::milliseconds limit) {
    const std::uint64_t before = host.Counted().presents;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (host.Counted().presents == before) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        host.Delay(5);
    }
    return true;
}

}  // namespace testing_support
