/*
 * Sorts each input device into grab, watch or leave, with the reason as text. Decide is the core:
 * its tests run from the user's refusals to the device's own abilities, and the first that matches
 * settles it. A device that isn't taken but has modifier keys can still be watched. IsMouseOf
 * pairs nodes of one physical device, and the mouse found that way feeds Decide and BlockFor, so a
 * companion node can share its mouse's fate and settings. Nothing here keeps state or opens a
 * device; answers depend on the facts, choices and settings passed in.
 */
#include "daemon/DeviceRole.h"

#include "text/SafeText.h"

#include <algorithm>
#include <cstdio>

const char* const kCopyPhysPrefix = "spindrel/";

namespace {

bool AnyNames(const DeviceFacts& device, const std::vector<std::string>& named)
{
    return std::any_of(named.begin(), named.end(),
                       [&device](const std::string& one) { return Names(device, one); });
}

bool StartsWith(const std::string& text, const char* prefix)
{
    // Searching backwards from position 0 can match only there, so the rest of the text is never
    // scanned.
    return text.rfind(prefix, 0) == 0;
}

// What the desktop scrolls with on its own.
const char* DesktopPointer(const DeviceFacts& device)
{
    if (device.touchpad)
        return "a touchpad";
    if (device.tablet)
        return "a tablet";
    // A stick whose driver makes wheel events is scrolled by the kernel.
    if (device.pointingStick && !device.wheel)
        return "a trackpoint";
    // Null lets Decide go on to its later tests; a stick with wheel events gets this far.
    return nullptr;
}

Decision WatchOrLeave(const DeviceFacts& device, std::string why)
{
    if (device.modifiers)
        return {Role::Watch, why + "; its modifier keys and lock LEDs are watched"};
    return {Role::Leave, why};
}

// Reached only for a device that is neither mouse nor pointing stick and was not taken by name.
// With a null mouse it never answers Grab.
Decision NoMouse(const DeviceFacts& device, const DeviceFacts* mouse)
{
    // A keyboard's typing never goes through a copy for a wheel it only
    // declares (a consumer key array that covers AC Pan).
    if (mouse != nullptr && device.anyWheel && !device.keyboard && !device.typing) {
        return {Role::Grab,
                "the wheel of the mouse " + Printable(mouse->node) + ", on the same device"};
    }
    return device.modifiers ? Decision{Role::Watch, "a keyboard: its modifier keys and lock "
                                                    "LEDs are watched, never grabbed"}
                            : Decision{Role::Leave, "neither a mouse nor a keyboard"};
}

} // namespace

std::string IdsText(const DeviceFacts& device)
{
    char ids[16];
    // Zero padding keeps ids at four digits or more: 0x46d and 0x1 give "046d:0001", nine
    // characters and the terminating zero.
    std::snprintf(ids, sizeof ids, "%04x:%04x", device.vendor, device.product);
    return ids;
}

// The first by-id link in the list's order, or an empty string when there is none.
std::string IdLink(const DeviceFacts& device)
{
    for (const std::string& link : device.links) {
        if (StartsWith(link, "/dev/input/by-id/"))
            return link;
    }
    return "";
}

std::string DeviceLabel(const DeviceFacts& device)
{
    return Printable(device.node) + " " + Quoted(device.name);
}

DeviceIdentity IdentityOf(const DeviceFacts& device)
{
    return {device.name, device.node, device.links, true, device.vendor, device.product};
}

bool Names(const DeviceFacts& device, const std::string& named)
{
    return Matches(ReadSelector(named), IdentityOf(device));
}

bool MadeByUinput(const DeviceFacts& device)
{
    return StartsWith(device.syspath, "/sys/devices/virtual/input/");
}

// Order matters: --exclude beats --device, and a touchpad or tablet is not grabbed even when
// named. The first two answers are plain Leave, so modifier keys there are not watched either.
Decision Decide(const DeviceFacts& device, const DeviceChoices& choices, const DeviceFacts* mouse,
                const std::string* ignoredBy)
{
    if (AnyNames(device, choices.exclude))
        return {Role::Leave, "named with --exclude"};
    if (ignoredBy != nullptr)
        return {Role::Leave, "ignored by " + *ignoredBy};
    if (const char* pointer = DesktopPointer(device))
        return WatchOrLeave(device, std::string(pointer) + ": scrolling with it is the desktop's");
    const bool named = AnyNames(device, choices.take);
    if (named && !device.wheel)
        return WatchOrLeave(device, "named with --device, but it has no wheel");
    // Being named skips the mouse and uinput tests below, so a keyboard with a wheel or a virtual
    // device can be taken this way.
    if (named)
        return {Role::Grab, "named with --device"};
    if (!device.mouse && !device.pointingStick)
        return NoMouse(device, mouse);
    if (!device.wheel)
        return WatchOrLeave(device, "a pointer without a wheel");
    if (MadeByUinput(device))
        return WatchOrLeave(device, "made by uinput (another program's virtual device); name it "
                                    "with --device to take it");
    if (device.pointingStick)
        return {Role::Grab, "a trackpoint whose driver scrolls with wheel events"};
    return {Role::Grab, device.modifiers ? "a mouse with a wheel, and keys that count as modifiers"
                                         : "a mouse with a wheel"};
}

// Judges the device on its own, with no companion mouse passed, so two companions cannot each be
// grabbed on the strength of the other.
bool GrabsAsMouse(const DeviceFacts& device, const DeviceChoices& choices)
{
    return device.wheel && Decide(device, choices).role == Role::Grab;
}

bool IsMouseOf(const DeviceFacts& device, const DeviceFacts& other, const Decision& decided,
               const DeviceChoices& choices)
{
    // An empty parent must not count as shared, or unrelated devices without one would pair up.
    // The syspath test stops a device from being its own mouse.
    return !device.parent.empty() && other.syspath != device.syspath &&
           other.parent == device.parent && decided.role == Role::Grab &&
           GrabsAsMouse(other, choices);
}

const DeviceBlock* BlockFor(const LinuxSettings& settings, const DeviceFacts& device,
                            const DeviceChoices& choices, const DeviceFacts* mouse,
                            const DeviceBlock* mouseBlock)
{
    const DeviceBlock* own = settings.BlockFor(IdentityOf(device));
    // A device's own block wins; only a companion that is not a mouse itself inherits the mouse's,
    // which may be null.
    if (own == nullptr && mouse != nullptr && !GrabsAsMouse(device, choices))
        return mouseBlock;
    return own;
}

Decision DecideUnder(const DeviceFacts& device, const DeviceChoices& choices,
                     const DeviceFacts* mouse, const DeviceBlock* block,
                     const std::string& blockText)
{
    // The block may be inherited, so ignoring a mouse leaves its companions alone too.
    const bool ignored = block != nullptr && block->Record().ignore;
    return Decide(device, choices, mouse, ignored ? &blockText : nullptr);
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
