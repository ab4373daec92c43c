/*
 * Gives a device its role from the capabilities it reports. Two independent tests, one for a wheel
 * with a mouse button and one for modifier keys, are combined in RoleOf.
 */
#include "setup/DeviceRoles.h"

#include "keymap/LinuxModifiers.h"

#include <linux/input-event-codes.h>

namespace {

bool IsMouse(const InputDevice& device)
{
    if (!device.Has(EV_REL, REL_WHEEL) && !device.Has(EV_REL, REL_HWHEEL))
        return false;
    // Codes 0x110 to 0x11f; one of them is enough.
    for (unsigned button = BTN_MOUSE; button < BTN_JOYSTICK; button++) {
        if (device.Has(EV_KEY, button))
            return true;
    }
    return false;
}

bool IsKeyboard(const InputDevice& device)
{
    // One modifier key is enough; modifiers of other event types are passed over.
    for (const LinuxModifier& modifier : kLinuxModifiers) {
        if (modifier.type == EV_KEY && device.Has(EV_KEY, modifier.code))
            return true;
    }
    return false;
}

} // namespace

DeviceRole RoleOf(const InputDevice& device)
{
    const bool mouse = IsMouse(device);
    const bool keyboard = IsKeyboard(device);
    if (mouse && keyboard)
        return DeviceRole::KeyboardWithPointer;
    if (mouse)
        return DeviceRole::Mouse;
    if (keyboard)
        return DeviceRole::Keyboard;
    return DeviceRole::Other;
}
