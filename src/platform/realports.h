#pragma once
// The real interface card on a Linux PC: direct port I/O on the card's two 8255s.
#include <memory>
#include <string>

#include "platform/ports.h"

namespace platform {

// The card's ports, 0x240-0x243 and 0x250-0x253, opened for this process (ioperm). Returns
// nullptr with a one-line reason in `error` when they cannot be had: not root and without
// CAP_SYS_RAWIO, or not an x86 PC. Accesses to other ports read 0xFF and write nothing.
std::unique_ptr<PortBus> OpenRealPorts(std::string& error);

}  // namespace platform
