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
struct udev_device;

// The facts of an event node that udev has finished with; nothing for any
// other device of the input subsystem (its inputN parent, a mouseN node) or
// one udev is still working on. Throws DeviceError when a fact cannot be
// read (Gone() when the device went meanwhile), std::bad_alloc when memory
// is short.
std::optional<DeviceFacts> FactsOf(udev_device* device);

// The same for the device at syspath.
std::optional<DeviceFacts> FactsAt(udev* context, const std::string& syspath);

// The syspath of every device of the input subsystem udev knows now.
// Throws DeviceError or std::bad_alloc when udev cannot list them.
std::vector<std::string> ListInputDevices(udev* context);

// Whether the bitmap a sysfs capabilities file holds ("10000 0 3" : words of
// hex, the most significant first) has the bit of code.
bool CapabilityHas(const char* bitmap, unsigned code);

#endif // SPINDREL_DAEMON_UDEV_FACTS_H
