// What setup makes of a device: a mouse to grab into a virtual mouse, a
// keyboard to watch for its modifiers, or neither.
#ifndef SPINDREL_DEVICE_ROLES_H
#define SPINDREL_DEVICE_ROLES_H

#include "setup/InputDevices.h"

enum class DeviceRole
{
    Other,
    Mouse,    // relative axes, a wheel and a mouse button
    Keyboard, // modifier keys
    // Both at once (a keyboard with a touchpad or a trackball): grabbed, its
    // keys would have to go through the virtual mouse, so it is watched as a
    // keyboard unless the user names it.
    KeyboardWithPointer,
};

DeviceRole RoleOf(const InputDevice& device);

#endif // SPINDREL_DEVICE_ROLES_H
