#include "daemon/DeviceRole.h"

#include <algorithm>

const char* const kCopyPhysPrefix = "spindrel/";

namespace {

bool AnyNames(const DeviceFacts& device, const std::vector<std::string>& named)
{
    return std::any_of(named.begin(), named.end(),
                       [&device](const std::string& one) { return Names(device, one); });
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// What the desktop scrolls with on its own.
const char* DesktopPointer(const DeviceFacts& device)
{
    if (device.touchpad)
        return "a touchpad";
    if (device.tablet)
        return "a tablet";
    if (device.pointingStick)
        return "a trackpoint";
    return nullptr;
}

Decision WatchOrLeave(const DeviceFacts& device, std::string why)
{
    if (device.modifiers)
        return {Role::Watch, why + "; its modifier keys and lock LEDs are watched"};
    return {Role::Leave, why};
}

} // namespace

bool Names(const DeviceFacts& device, const std::string& named)
{
    return named == device.node || named == device.name ||
           std::find(device.links.begin(), device.links.end(), named) != device.links.end();
}

bool MadeByUinput(const DeviceFacts& device)
{
    return StartsWith(device.syspath, "/sys/devices/virtual/input/");
}

Decision Decide(const DeviceFacts& device, const DeviceChoices& choices)
{
    if (StartsWith(device.phys, kCopyPhysPrefix))
        return {Role::Leave, "a copy the daemon made"};
    if (AnyNames(device, choices.exclude))
        return {Role::Leave, "named with --exclude"};
    if (const char* pointer = DesktopPointer(device))
        return WatchOrLeave(device, std::string(pointer) + ": scrolling with it is the desktop's");
    const bool named = AnyNames(device, choices.take);
    if (named && !device.wheel)
        return WatchOrLeave(device, "named with --device, but it has no wheel");
    if (named)
        return {Role::Grab, "named with --device"};
    if (!device.mouse)
        return device.modifiers ? Decision{Role::Watch, "a keyboard: its modifier keys and lock "
                                                        "LEDs are watched, never grabbed"}
                                : Decision{Role::Leave, "neither a mouse nor a keyboard"};
    if (!device.wheel)
        return WatchOrLeave(device, "a pointer without a wheel");
    if (MadeByUinput(device))
        return WatchOrLeave(device, "made by uinput (another program's virtual device); name it "
                                    "with --device to take it");
    return {Role::Grab, device.modifiers ? "a mouse with a wheel, and keys that count as modifiers"
                                         : "a mouse with a wheel"};
}

const char* RoleName(Role role)
{
    switch (role) {
    case Role::Grab:
        return "grab";
    case Role::Watch:
        return "watch";
    case Role::Leave:
        break;
    }
    return "leave";
}
