/*
 * Reads the display adapter from the environment afresh at each call; InstalledAdapter falls back
 * to the VGA for an unknown name, and AdapterSettingProblem words the complaint.
 */
#include "platform/adapter.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

namespace platform {

namespace {

std::string Setting() {
    const char* setting = std::getenv("DRONVIK_ADAPTER");
    return setting ? setting : "";
}

// Any case, as a user types it; nothing for a name that is no adapter.
std::optional<DisplayAdapter> AdapterNamed(std::string name) {
    // tolower is undefined for negative values, which a plain char may hold, hence the cast.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    if (name.empty() || name == "vga") return DisplayAdapter::Vga;
    if (name == "hercmono") return DisplayAdapter::HerculesMono;
    return std::nullopt;
}

}  // namespace

DisplayAdapter InstalledAdapter() { return AdapterNamed(Setting()).value_or(DisplayAdapter::Vga); }

std::string AdapterSettingProblem() {
    const std::string setting = Setting();
    // AdapterNamed lowers its own copy, so the message quotes the setting as typed.
    return AdapterNamed(setting) ? std::string() : "DRONVIK_ADAPTER must be vga or hercmono, not " + setting;
}

}  // namespace platform
