#include "evdev/LinuxKeys.h"

#include <cstring>

const LinuxKey kLinuxKeys[kLinuxKeyCount] = {
    {"wheel_speed", LinuxKeyKind::Speed, false, {}, false,
     "the speed of the scrolling that goes out, on both axes"},
    {"horizontal_wheel_speed", LinuxKeyKind::Speed, false, {}, false,
     "the horizontal axis's speed, over wheel_speed"},
    {"high_resolution_wheel", LinuxKeyKind::Boolean, false, {}, true,
     "whether a mouse's copy declares high-resolution scrolling"},
    {"ignore", LinuxKeyKind::Boolean, true, {}, false,
     "leave the device alone, as --exclude does"},
};

const LinuxKey* FindLinuxKey(const char* name)
{
    for (const LinuxKey& key : kLinuxKeys) {
        if (std::strcmp(key.name, name) == 0)
            return &key;
    }
    return nullptr;
}
