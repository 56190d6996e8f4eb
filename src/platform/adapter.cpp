/*
 * Picks the display adapter from an environment variable read afresh on each call; case does not
 * matter, and an unset or unrecognised value means VGA.
 */
#include "platform/adapter.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace platform {

DisplayAdapter InstalledAdapter() {
    const char* setting = std::getenv("DRONVIK_ADAPTER");
    std::string adapter = setting ? setting : "";
    std::transform(adapter.begin(), adapter.end(), adapter.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return adapter == "hercmono" ? DisplayAdapter::HerculesMono : DisplayAdapter::Vga;
}

}  // namespace platform
