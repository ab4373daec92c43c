// The keys only the Linux host reads, at the top level or in a device
// block: the one place their names, kinds and defaults are written. The
// add-on never reads them.
#ifndef SPINDREL_LINUX_KEYS_H
#define SPINDREL_LINUX_KEYS_H

#include "evdev/WheelSpeed.h"

enum class LinuxKeyKind
{
    Speed,   // a WheelSpeed
    Boolean, // the settings library's boolean words; the key alone is true
    Curve,   // a WheelCurve: on, off, or points (WheelCurve.h)
    Window   // the debounce's milliseconds, or off (WheelDebounce.h)
};

struct LinuxKey
{
    const char* name;
    LinuxKeyKind kind;
    const char* argument; // what it takes, for the documents
    bool blocksOnly;      // read in device blocks only
    // The value of an absent key, or of one whose value does not read (a
    // curve and a window are then off).
    WheelSpeed speed;
    bool flag;
    const char* meaning; // for explain and the documents
};

// The parameter that opens a device block.
inline constexpr const char* kDeviceBlock = "device";

enum LinuxKeyIndex
{
    kWheelSpeed,
    kHorizontalWheelSpeed,
    kHighResolutionWheel,
    kWheelAcceleration,
    kWheelDebounce,
    kIgnore,
    kLinuxKeyCount
};

extern const LinuxKey kLinuxKeys[kLinuxKeyCount];

// The key of that name, compared exactly, or null.
const LinuxKey* FindLinuxKey(const char* name);

#endif // SPINDREL_LINUX_KEYS_H
