#pragma once
// The display adapter the machine has: a VGA by default, a Hercules monochrome card when
// DRONVIK_ADAPTER=hercmono. The text palette and the graphics driver both follow it.
#include <string>

namespace platform {

enum class DisplayAdapter { Vga, HerculesMono };

// A setting that names no adapter counts as the VGA; AdapterSettingProblem says so first.
DisplayAdapter InstalledAdapter();

// "DRONVIK_ADAPTER must be vga or hercmono, not X"; empty when it is unset or one of them.
std::string AdapterSettingProblem();

}  // namespace platform
