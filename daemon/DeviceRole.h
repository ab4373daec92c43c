// What the daemon does with an input device, and why: grab a mouse with a
// wheel into a virtual copy, watch a keyboard's modifiers, or leave it. The
// one rule, decided on what udev and the kernel say of the device, so that
// the daemon and what it reports of a device never disagree.
#ifndef SPINDREL_DAEMON_DEVICE_ROLE_H
#define SPINDREL_DAEMON_DEVICE_ROLE_H

#include "linuxsettings/DeviceSelector.h"
#include "linuxsettings/LinuxSettings.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

// The phys of every copy the daemon makes begins with this, followed by the
// source's bus ("spindrel/usb/..."): the udev rule installed with the
// command gives the copy the source's ID_BUS by it. The daemon knows its
// copies by the names uinput gave them, never by their phys.
extern const char* const kCopyPhysPrefix; // "spindrel/"

// What the daemon knows of an event node.
struct DeviceFacts
{
    std::string node;               // "/dev/input/event3"
    std::string name;               // the kernel's name for the device, often chosen by the device
    std::string phys;               // its phys, often empty
    std::string syspath;            // where sysfs has the event node, links resolved
    std::string input;              // the sysname of its input device: "input7"
    std::string parent;             // the syspath of the device the input device is of, or ""
    std::vector<std::string> links; // its links under /dev/input/by-id and by-path
    std::string bus;                // udev's ID_BUS, often empty
    uint16_t vendor = 0, product = 0;
    bool mouse = false;         // udev's ID_INPUT_MOUSE
    bool touchpad = false;      // ID_INPUT_TOUCHPAD
    bool tablet = false;        // ID_INPUT_TABLET
    bool pointingStick = false; // ID_INPUT_POINTINGSTICK
    bool keyboard = false;      // ID_INPUT_KEYBOARD
    bool wheel = false;         // it has REL_WHEEL
    bool anyWheel = false;      // it has a wheel code: REL_WHEEL, REL_HWHEEL or a fine one
    bool modifiers = false;     // it has a modifier key or a keyboard lock LED
    bool typing = false;        // it has a key that types text: a digit, a letter, space

    // Every field above, compared.
    bool operator==(const DeviceFacts& o) const
    {
        const auto all = [](const DeviceFacts& f) {
            return std::tie(f.node, f.name, f.phys, f.syspath, f.input, f.parent, f.links, f.bus,
                            f.vendor, f.product, f.mouse, f.touchpad, f.tablet, f.pointingStick,
                            f.keyboard, f.wheel, f.anyWheel, f.modifiers, f.typing);
        };
        return all(*this) == all(o);
    }
    bool operator!=(const DeviceFacts& o) const { return !(*this == o); }
};

// The device's ids as people write them: "046d:c52b".
std::string IdsText(const DeviceFacts& device);
// Its first link under /dev/input/by-id, or "".
std::string IdLink(const DeviceFacts& device);

// The node and the name as a line of the journal or a listing shows them:
// /dev/input/event3 "Logitech USB Receiver", the device's own text made
// safe to show.
std::string DeviceLabel(const DeviceFacts& device);

// The devices the user named, each a selector.
struct DeviceChoices
{
    std::vector<std::string> take;    // --device: taken though made by uinput
    std::vector<std::string> exclude; // --exclude: left alone
};

enum class Role
{
    Grab,  // a mouse, or a wheel of a mouse: grabbed into a copy, its frames filtered
    Watch, // a keyboard: its modifier state counts, never grabbed
    Leave
};

struct Decision
{
    Role role;
    std::string reason; // for the journal and spindrel devices: "a mouse with a wheel"
};

// The device as selectors see it.
DeviceIdentity IdentityOf(const DeviceFacts& device);

// True when DEVICE, a selector (evdev/DeviceSelector.h), names the device.
bool Names(const DeviceFacts& device, const std::string& named);

// Whether the device was made by uinput, and so lives under
// /sys/devices/virtual/input/ (a Bluetooth LE mouse, made through uhid,
// does not).
bool MadeByUinput(const DeviceFacts& device);

// The rule. mouse, when not null, is a mouse the daemon grabs on the same
// device (the same parent in sysfs): a node with a wheel of that device is
// taken with it, as the wheel's events are the mouse's. ignoredBy, when not
// null, names the settings that say ignore ("the block on line 3 (...)"):
// the device is left, unless --exclude leaves it first.
Decision Decide(const DeviceFacts& device, const DeviceChoices& choices,
                const DeviceFacts* mouse = nullptr, const std::string* ignoredBy = nullptr);

// Whether the rule grabs the device as a mouse of its own: one that may
// bring the wheels of its device along.
bool GrabsAsMouse(const DeviceFacts& device, const DeviceChoices& choices);

// Whether other, which the rule decided so, is the mouse of device: another
// node of its parent, grabbed as a mouse of its own, that takes device's
// wheels along.
bool IsMouseOf(const DeviceFacts& device, const DeviceFacts& other, const Decision& decided,
               const DeviceChoices& choices);

// The block of settings that applies to the device: the first that names
// it, or for a wheel of a mouse (as for Decide) that of the mouse, whose
// block is mouseBlock, when none names it; null for the top level.
const DeviceBlock* BlockFor(const LinuxSettings& settings, const DeviceFacts& device,
                            const DeviceChoices& choices, const DeviceFacts* mouse,
                            const DeviceBlock* mouseBlock);

// Decide under the block that applies (BlockFor): one that says ignore
// leaves the device, named as blockText names it.
Decision DecideUnder(const DeviceFacts& device, const DeviceChoices& choices,
                     const DeviceFacts* mouse, const DeviceBlock* block,
                     const std::string& blockText);

// "grab", "watch" or "leave".
const char* RoleName(Role role);

#endif // SPINDREL_DAEMON_DEVICE_ROLE_H
