#pragma once
// The display adapter the machine has: a VGA by default, a Hercules monochrome card when
// DRONVIK_ADAPTER=hercmono. The text palette and the graphics driver both follow it.
namespace platform {

enum class DisplayAdapter { Vga, HerculesMono };

DisplayAdapter InstalledAdapter();

}  // namespace platform
