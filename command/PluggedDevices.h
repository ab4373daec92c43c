// The input devices plugged in now, as spindrel daemon reads them, and what
// it would do with each under a settings file: for spindrel devices while
// the daemon does not run, and for spindrel explain --device.
#ifndef SPINDREL_PLUGGED_DEVICES_H
#define SPINDREL_PLUGGED_DEVICES_H

#include "command/Console.h"
#include "command/LinuxFile.h"
#include "daemon/DeviceRole.h"

#include <vector>

// Appends the facts of every input device to found. Returns false after
// telling each device that could not be read; throws DeviceError when udev
// cannot be asked.
bool ReadPluggedDevices(Console& console, std::vector<DeviceFacts>* found);

// What the daemon would do with a device, and the block it would run.
struct Placed
{
    const DeviceBlock* block; // null: the top-level settings
    Decision decision;
};

// For each of found, in its order: the mice are placed first, so that a
// wheel on a node of its own finds its mouse, as in the daemon.
std::vector<Placed> PlaceDevices(const std::vector<DeviceFacts>& found,
                                 const DeviceChoices& choices, const LinuxFile& settings);

#endif // SPINDREL_PLUGGED_DEVICES_H
