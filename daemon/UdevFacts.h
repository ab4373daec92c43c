// What udev and sysfs say of an input device, as DeviceFacts: read without
// opening the device, so that anyone may ask. A fact that cannot be read is
// never taken as empty: the reading fails.
#ifndef SPINDREL_DAEMON_UDEV_FACTS_H
#define SPINDREL_DAEMON_UDEV_FACTS_H

#include "daemon/DeviceRole.h"

#include <optional>
#include <string>
#include <vector>

struct udev;

// The facts of the event node at syspath, once udev has finished with it;
// nothing for any other device of the input subsystem (its inputN parent, a
// mouseN node) or one udev is still working on. Throws DeviceError when a
// fact cannot be read (Gone() when the device went meanwhile),
// std::bad_alloc when memory is short. Read twice from udev: facts that
// differ from one reading to the next (udev at work on the device, or
// memory it was short of and said nothing about) fail the reading.
std::optional<DeviceFacts> FactsAt(udev* context, const std::string& syspath);

// Where sysfs has every event node now. Throws DeviceError or
// std::bad_alloc when they cannot be listed.
std::vector<std::string> ListInputDevices();

// Whether the bitmap a sysfs capabilities file holds ("10000 0 3" : words of
// hex, the most significant first) has the bit of code.
bool CapabilityHas(const char* bitmap, unsigned code);

#endif // SPINDREL_DAEMON_UDEV_FACTS_H
