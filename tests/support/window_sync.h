#pragma once
// Waiting on the real window's own state in tests of the SDL host, instead of on time.
#include <chrono>

#include "platform/sdl/sdl_host.h"

namespace testing_support {

// Makes the display carry out what was asked of the window so far (a new size, full
// screen) and lets the host take the news: afterwards the window's size is the display's.
void SyncWithDisplay(platform::SdlHost& host);

// Sizes the window and waits until the display has done it; false if it never does.
bool ResizeWindow(platform::SdlHost& host, int width, int height);

// Lets the host run until it shows a frame it was not asked for (the program's own
// present); false if none comes within `limit`, a bound for a stuck host and not a wait.
bool WaitForPresent(platform::SdlHost& host, std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace testing_support
