// The input devices plugged in now, as spindrel daemon reads them, and what
// it would do with each under a settings file: for spindrel devices while
// the daemon does not run, and for spindrel explain --device.
#ifndef SPINDREL_PLUGGED_DEVICES_H
#define SPINDREL_PLUGGED_DEVICES_H

#include "command/Console.h"
#include "command/LinuxFile.h"
#include "daemon/DeviceRole.h"
#include "daemon/Placement.h"

#include <vector>

// Appends the facts of every input device to found. Returns false after
// telling each device that could not be read; throws DeviceError when udev
// cannot be asked.
bool ReadPluggedDevices(Console& console, std::vector<DeviceFacts>* found);

// What the daemon would do with each of found under the file, in found's
// order: the daemon's own placing (daemon/Placement.h). Throws
// std::bad_alloc when memory runs out.
std::vector<Placed> PlaceUnder(const LinuxFile& settings, const std::vector<DeviceFacts>& found,
                               const DeviceChoices& choices);

#endif // SPINDREL_PLUGGED_DEVICES_H
