// What udev and sysfs say of an input device, as DeviceFacts: read without
// opening the device, so that anyone may ask.
#ifndef SPINDREL_DAEMON_UDEV_FACTS_H
#define SPINDREL_DAEMON_UDEV_FACTS_H

#include "daemon/DeviceRole.h"

#include <functional>
#include <optional>

struct udev;
struct udev_device;

// The facts of an event node that udev has finished with; nothing for any
// other device of the input subsystem (its inputN parent, a mouseN node) or
// one udev is still working on. Throws std::bad_alloc when memory is short.
std::optional<DeviceFacts> FactsOf(udev_device* device);

// Calls each with the facts of every event node udev knows now. False, with
// errno set, when udev cannot list them.
bool ForEachInputDevice(udev* context, const std::function<void(const DeviceFacts&)>& each);

// Whether the bitmap a sysfs capabilities file holds ("10000 0 3" : words of
// hex, the most significant first) has the bit of code.
bool CapabilityHas(const char* bitmap, unsigned code);

#endif // SPINDREL_DAEMON_UDEV_FACTS_H
