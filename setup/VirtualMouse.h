// The virtual mouse that spindrel evdev writes a mouse's events to, as the
// stored description that uinput -c reads (interception-tools 0.6.8): NAME,
// ID (the uniq), BUSTYPE by name, VENDOR, PRODUCT and VERSION in decimal,
// PROPERTIES, and EVENTS, each type's codes by name.
#ifndef SPINDREL_VIRTUAL_MOUSE_H
#define SPINDREL_VIRTUAL_MOUSE_H

#include "setup/InputDevices.h"

#include <string>
#include <vector>

struct VirtualMouse
{
    std::string description; // the YAML, after the header given
    // What the mouse declares that is left out: its absolute axes, whose
    // ranges sysfs does not give, and codes the kernel's headers name not,
    // as "EV_ABS 0x00".
    std::vector<std::string> leftOut;
};

// What the mouse declares, with both classic wheels added, and both
// high-resolution wheels when it has either: spindrel evdev moves each code
// to the other axis while the wheels are swapped. A mouse without
// high-resolution codes is given none, since libinput scrolls a device that
// declares them by those events alone.
VirtualMouse DescribeVirtualMouse(const InputDevice& mouse, const std::string& header);

#endif // SPINDREL_VIRTUAL_MOUSE_H
