#include "daemon/UdevFacts.h"

#include "daemon/DeviceError.h"
#include "keymap/LinuxModifiers.h"
#include "text/SafeText.h"

#include <dirent.h>
#include <libudev.h>
#include <linux/input.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <tuple>

namespace {

// Lets a unique_ptr drop the reference that udev_device_new_from_syspath hands out, on return and
// on a throw alike.
struct DeviceUnref
{
    void operator()(udev_device* device) const { udev_device_unref(device); }
};

// libudev answers null both for what is not there and for what it could
// not read; errno tells them apart.
[[noreturn]] void FailReading(const char* what, udev_device* device)
{
    // Taken before the next libudev call, which may change errno. A null answer that left errno at
    // 0 is reported as EIO, so the failure still carries an error.
    const int error = errno != 0 ? errno : EIO;
    const char* syspath = udev_device_get_syspath(device);
    FailStep(error, std::string("cannot read ") + what + " of " +
                        Printable(syspath != nullptr ? syspath : "a device"));
}

// A property, "" when the device has none.
std::string Property(udev_device* device, const char* name)
{
    errno = 0;
    const char* value = udev_device_get_property_value(device, name);
    if (value != nullptr)
        return value;
    // ENOENT is libudev's way of saying the property is not set, and an errno still 0 is taken the
    // same way. Other errors must not pass for an empty property.
    if (errno != ENOENT && errno != 0)
        FailReading(name, device);
    return "";
}

// A property that is missing, or set to anything but exactly "1", counts as false; one that cannot
// be read throws.
bool Flag(udev_device* device, const char* name)
{
    return Property(device, name) == "1";
}

// A sysfs attribute every input device has: missing, the device is gone.
std::string Attribute(udev_device* device, const char* name)
{
    errno = 0;
    const char* value = udev_device_get_sysattr_value(device, name);
    if (value == nullptr)
        FailReading(name, device);
    return value;
}

// The ids are hex text without a prefix, hence the explicit base: "046d" gives 0x046d, which is
// 1133.
uint16_t HexAttribute(udev_device* device, const char* name)
{
    return static_cast<uint16_t>(std::strtoul(Attribute(device, name).c_str(), nullptr, 16));
}

// The symlinks udev made for the node, kept where they lie under by-id or by-path.
std::vector<std::string> InputLinks(udev_device* device)
{
    std::vector<std::string> links;
    errno = 0;
    udev_list_entry* entry = udev_device_get_devlinks_list_entry(device);
    // A null list is normal for a device without links, so here only ENOMEM counts as a failure.
    if (entry == nullptr && errno == ENOMEM)
        FailReading("the links", device);
    for (; entry != nullptr; entry = udev_list_entry_get_next(entry)) {
        const std::string link = udev_list_entry_get_name(entry);
        if (link.rfind("/dev/input/by-id/", 0) == 0 || link.rfind("/dev/input/by-path/", 0) == 0)
            links.push_back(link);
    }
    return links;
}

// True as soon as one entry of kLinuxModifiers is found: entries of type EV_KEY are looked up in
// the key bitmap, the rest in the LED bitmap. Both bitmaps are read first, so failing to read
// either one fails the whole reading.
bool HasModifiers(udev_device* input)
{
    const std::string keys = Attribute(input, "capabilities/key");
    const std::string leds = Attribute(input, "capabilities/led");
    for (const LinuxModifier& modifier : kLinuxModifiers) {
        const std::string& bitmap = modifier.type == EV_KEY ? keys : leds;
        if (CapabilityHas(bitmap.c_str(), modifier.code))
            return true;
    }
    return false;
}

// Whether the node has a key that types text: a digit, a letter or the
// space bar, which no consumer key is mapped to.
bool HasTypingKeys(const std::string& keys)
{
    const std::pair<unsigned, unsigned> rows[] = {
        {KEY_1, KEY_0}, {KEY_Q, KEY_P}, {KEY_A, KEY_L}, {KEY_Z, KEY_M}, {KEY_SPACE, KEY_SPACE}};
    for (const auto& [first, last] : rows) {
        for (unsigned code = first; code <= last; code++) {
            if (CapabilityHas(keys.c_str(), code))
                return true;
        }
    }
    return false;
}

std::string Resolved(const char* syspath)
{
    // Given no buffer, realpath allocates the result with malloc, so it has to go back through
    // free.
    char* resolved = realpath(syspath, nullptr);
    if (resolved == nullptr)
        FailStep(errno, std::string("cannot resolve ") + Printable(syspath));
    std::string path = resolved;
    std::free(resolved);
    return path;
}

// The syspath of the device the input device belongs to (a HID device, a
// serio port), or "" for one that belongs to none.
std::string ParentOf(udev_device* input)
{
    errno = 0;
    // The parent belongs to the input device and is released with it; unreferencing it here would
    // release it twice.
    udev_device* parent = udev_device_get_parent(input);
    if (parent == nullptr && errno != ENOENT && errno != 0)
        FailReading("the parent", input);
    const char* syspath = parent != nullptr ? udev_device_get_syspath(parent) : nullptr;
    return syspath != nullptr ? syspath : "";
}

void ReadCapabilities(udev_device* input, DeviceFacts& facts)
{
    const std::string rel = Attribute(input, "capabilities/rel");
    facts.wheel = CapabilityHas(rel.c_str(), REL_WHEEL);
    facts.anyWheel = false;
    for (const unsigned code : {REL_WHEEL, REL_HWHEEL, REL_WHEEL_HI_RES, REL_HWHEEL_HI_RES})
        facts.anyWheel = facts.anyWheel || CapabilityHas(rel.c_str(), code);
    facts.modifiers = HasModifiers(input);
    facts.typing = HasTypingKeys(Attribute(input, "capabilities/key"));
}

} // namespace

bool CapabilityHas(const char* bitmap, unsigned code)
{
    const unsigned bits = sizeof(unsigned long) * CHAR_BIT;
    // With 64-bit words, code 144 has index 2 and bit 16. In "10000 0 3" that is the first word,
    // 0x10000, whose bit 16 is set, so the answer is true; code 1 looks in the last word, 3.
    const size_t index = code / bits; // counted from the last word
    std::vector<unsigned long> words;
    for (const char* at = bitmap;;) {
        char* end = nullptr;
        const unsigned long word = std::strtoul(at, &end, 16);
        // strtoul leaves end where it began when no number is left, which ends the loop at the end
        // of the text.
        if (end == at)
            break;
        words.push_back(word);
        at = end;
    }
    // A code beyond the words given has no bit in the bitmap and counts as unset.
    if (index >= words.size())
        return false;
    return (words[words.size() - 1 - index] >> (code % bits) & 1) != 0;
}

namespace {

std::optional<DeviceFacts> FactsOf(udev_device* device)
{
    errno = 0;
    const char* sysname = udev_device_get_sysname(device);
    if (sysname == nullptr)
        FailReading("the name", device);
    if (std::strncmp(sysname, "event", 5) != 0)
        return std::nullopt;
    errno = 0;
    if (!udev_device_get_is_initialized(device)) {
        if (errno != 0)
            FailReading("whether udev is done", device);
        return std::nullopt;
    }
    errno = 0;
    const char* node = udev_device_get_devnode(device);
    if (node == nullptr)
        FailReading("the node", device);
    errno = 0;
    udev_device* input = udev_device_get_parent_with_subsystem_devtype(device, "input", nullptr);
    if (input == nullptr)
        FailReading("the input device", device);
    DeviceFacts facts;
    facts.node = node;
    facts.syspath = Resolved(udev_device_get_syspath(device));
    errno = 0;
    const char* inputName = udev_device_get_sysname(input);
    if (inputName == nullptr)
        FailReading("the name", input);
    facts.input = inputName;
    facts.parent = ParentOf(input);
    facts.name = Attribute(input, "name");
    facts.phys = Attribute(input, "phys");
    facts.vendor = HexAttribute(input, "id/vendor");
    facts.product = HexAttribute(input, "id/product");
    facts.links = InputLinks(device);
    facts.bus = Property(device, "ID_BUS");
    facts.mouse = Flag(device, "ID_INPUT_MOUSE");
    facts.touchpad = Flag(device, "ID_INPUT_TOUCHPAD");
    facts.tablet = Flag(device, "ID_INPUT_TABLET");
    facts.pointingStick = Flag(device, "ID_INPUT_POINTINGSTICK");
    facts.keyboard = Flag(device, "ID_INPUT_KEYBOARD");
    ReadCapabilities(input, facts);
    return facts;
}

std::optional<DeviceFacts> ReadFactsAt(udev* context, const std::string& syspath)
{
    errno = 0;
    const std::unique_ptr<udev_device, DeviceUnref> device(
        udev_device_new_from_syspath(context, syspath.c_str()));
    if (device == nullptr)
        FailStep(errno != 0 ? errno : ENODEV, "cannot read " + Printable(syspath));
    return FactsOf(device.get());
}

} // namespace

std::optional<DeviceFacts> FactsAt(udev* context, const std::string& syspath)
{
    // libudev passes over an allocation that fails while it reads udev's
    // database, and answers as if a line were not there, or the device: only
    // a second reading that agrees, from an object of its own, is taken, and
    // a device is gone only once sysfs has it no more.
    try {
        const std::optional<DeviceFacts> first = ReadFactsAt(context, syspath);
        if (first != ReadFactsAt(context, syspath))
            FailStep(0, "udev's facts of " + Printable(syspath) +
                            " differ from one reading to the next");
        return first;
    } catch (const DeviceError& error) {
        struct stat there;
        if (error.Gone() && stat(syspath.c_str(), &there) == 0)
            FailStep(0,
                     "udev cannot find the facts of " + Printable(syspath) + ", which sysfs has");
        throw;
    }
}

std::vector<std::string> ListInputDevices()
{
    // Read from sysfs itself: udev's enumerator passes over a device it
    // cannot read, memory short included, and says nothing.
    const char folder[] = "/sys/class/input";
    DIR* listing = opendir(folder);
    if (listing == nullptr)
        FailStep(errno, "cannot list the input devices");
    std::vector<std::string> names;
    try {
        // readdir returns null both at the end and on an error. errno is cleared before each call,
        // again after push_back, which may have set it, so that a nonzero value after the loop
        // means a failed read.
        errno = 0;
        while (const dirent* entry = readdir(listing)) {
            if (std::strncmp(entry->d_name, "event", 5) == 0)
                names.push_back(std::string(folder) + "/" + entry->d_name);
            errno = 0;
        }
        if (errno != 0)
            FailStep(errno, "cannot list the input devices");
    } catch (...) {
        closedir(listing);
        throw;
    }
    closedir(listing);
    // Where each is, as udev names it; one gone meanwhile is left out.
    std::vector<std::string> syspaths;
    for (const std::string& name : names) {
        try {
            syspaths.push_back(Resolved(name.c_str()));
        } catch (const DeviceError& error) {
            // Only a device that went between the listing and this step is skipped; any other
            // failure ends the whole listing.
            if (!error.Gone())
                throw;
        }
    }
    return syspaths;
}
