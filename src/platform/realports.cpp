/*
 * Reaches the card through inb and outb on x86 Linux, once ioperm has granted both of its port
 * ranges; on other systems opening fails with a reason. The bus object is made only when both
 * grants succeeded, so its methods ask for no permission themselves. Its destructor gives both
 * ranges back.
 */
#include "platform/realports.h"

#include <cerrno>
#include <cstring>

#include "platform/cardports.h"

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
#define DRONVIK_HAS_PORT_IO 1
#include <sys/io.h>
#endif

namespace platform {
namespace {

std::string Refusal(const std::string& reason) {
    return "cannot access the card's I/O ports 0x240-0x243, 0x250-0x253: " + reason;
}

#ifdef DRONVIK_HAS_PORT_IO

bool OnCard(std::uint16_t port) { return CardChipOf(port) != 0; }

std::string PermissionRefusal(int errorNumber) {
    std::string reason = std::strerror(errorNumber);
    // Only EPERM gets the hint, since more rights would not cure another error.
    if (errorNumber == EPERM) reason += " (run as root or grant CAP_SYS_RAWIO)";
    return Refusal(reason);
}

class RealPorts final : public PortBus {
public:
    ~RealPorts() override {
        ioperm(kCardChip1, kCardChipPorts, 0);
        ioperm(kCardChip2, kCardChipPorts, 0);
    }

    // Any other port would fault: the process has permission for the card's only.
    std::uint8_t In(std::uint16_t port) override { return OnCard(port) ? inb(port) : 0xFF; }
    // A write to a port off the card is dropped silently.
    void Out(std::uint16_t port, std::uint8_t value) override {
        if (OnCard(port)) outb(value, port);
    }
};

#endif

}  // namespace

std::unique_ptr<PortBus> OpenRealPorts(std::string& error) {
#ifdef DRONVIK_HAS_PORT_IO
    if (ioperm(kCardChip1, kCardChipPorts, 1) != 0) {
        error = PermissionRefusal(errno);
        return nullptr;
    }
    if (ioperm(kCardChip2, kCardChipPorts, 1) != 0) {
        error = PermissionRefusal(errno);
        // Both ranges or none: the first is given back when the second is refused. The error text
        // is made before this call, which may change errno.
        ioperm(kCardChip1, kCardChipPorts, 0);
        return nullptr;
    }
    error.clear();
    return std::make_unique<RealPorts>();
#else
    error = Refusal("direct port I/O needs an x86 PC running Linux");
    return nullptr;
#endif
}

}  // namespace platform
