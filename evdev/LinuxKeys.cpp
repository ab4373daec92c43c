/*
 * Holds the table of the Linux host's own keys, with their defaults and help texts, and looks a
 * key up in it by name.
 */
#include "evdev/LinuxKeys.h"

#include <cstring>

// The rows must stand in the order of LinuxKeyIndex, because the settings reader picks rows and
// their values by those indexes. A row out of place would give one key's value to another. A new
// key needs its enumerator before kLinuxKeyCount and its row at the same position.
const LinuxKey kLinuxKeys[kLinuxKeyCount] = {
    {"wheel_speed",
     LinuxKeyKind::Speed,
     "SPEED",
     false,
     {},
     false,
     "the speed of the scrolling that goes out, on both axes"},
    {"horizontal_wheel_speed",
     LinuxKeyKind::Speed,
     "SPEED",
     false,
     {},
     false,
     "the horizontal axis's speed, over wheel_speed"},
    {"high_resolution_wheel",
     LinuxKeyKind::Boolean,
     "yes|no",
     false,
     {},
     true,
     "whether a mouse's copy declares high-resolution scrolling"},
    {"wheel_acceleration",
     LinuxKeyKind::Curve,
     "on|off|SPEED:GAIN ...",
     false,
     {},
     false,
     "scroll further the faster the wheel spins: the built-in curve, or a gain at each "
     "speed in notches a second"},
    {"wheel_debounce",
     LinuxKeyKind::Window,
     "MS|off",
     false,
     {},
     false,
     "hold a wheel's step back against its direction, within MS of the last, and drop it "
     "when the wheel goes on the old way: for a worn wheel"},
    {"ignore",
     LinuxKeyKind::Boolean,
     "yes|no",
     true,
     {},
     false,
     "leave the device alone, as --exclude does"},
};

const LinuxKey* FindLinuxKey(const char* name)
{
    // Both sides must be non-null, as strcmp reads them; a row left out of the table would have a
    // null name.
    for (const LinuxKey& key : kLinuxKeys) {
        if (std::strcmp(key.name, name) == 0)
            return &key;
    }
    return nullptr;
}
