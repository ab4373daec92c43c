#include "daemon/UdevFacts.h"

#include "keymap/LinuxModifiers.h"

#include <libudev.h>
#include <linux/input.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

const char* Property(udev_device* device, const char* name)
{
    const char* value = udev_device_get_property_value(device, name);
    return value != nullptr ? value : "";
}

bool Flag(udev_device* device, const char* name)
{
    return std::strcmp(Property(device, name), "1") == 0;
}

std::string Attribute(udev_device* device, const char* name)
{
    const char* value = device != nullptr ? udev_device_get_sysattr_value(device, name) : nullptr;
    return value != nullptr ? value : "";
}

std::vector<std::string> InputLinks(udev_device* device)
{
    std::vector<std::string> links;
    for (udev_list_entry* entry = udev_device_get_devlinks_list_entry(device); entry != nullptr;
         entry = udev_list_entry_get_next(entry)) {
        const std::string link = udev_list_entry_get_name(entry);
        if (link.rfind("/dev/input/by-id/", 0) == 0 || link.rfind("/dev/input/by-path/", 0) == 0)
            links.push_back(link);
    }
    return links;
}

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

} // namespace

bool CapabilityHas(const char* bitmap, unsigned code)
{
    std::vector<unsigned long> words;
    std::istringstream in(bitmap);
    for (std::string word; in >> word;)
        words.push_back(std::strtoul(word.c_str(), nullptr, 16));
    const unsigned bits = sizeof(unsigned long) * CHAR_BIT;
    const size_t index = code / bits; // counted from the last word
    if (index >= words.size())
        return false;
    return (words[words.size() - 1 - index] >> (code % bits) & 1) != 0;
}

bool ForEachInputDevice(udev* context, const std::function<void(const DeviceFacts&)>& each)
{
    udev_enumerate* list = udev_enumerate_new(context);
    const bool listed = list != nullptr && udev_enumerate_add_match_subsystem(list, "input") >= 0 &&
                        udev_enumerate_scan_devices(list) >= 0;
    for (udev_list_entry* entry = listed ? udev_enumerate_get_list_entry(list) : nullptr;
         entry != nullptr; entry = udev_list_entry_get_next(entry)) {
        udev_device* device =
            udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
        if (device == nullptr)
            continue;
        try {
            if (const std::optional<DeviceFacts> facts = FactsOf(device))
                each(*facts);
        } catch (...) {
            udev_device_unref(device);
            udev_enumerate_unref(list);
            throw;
        }
        udev_device_unref(device);
    }
    const int error = errno;
    udev_enumerate_unref(list);
    errno = error;
    return listed;
}

std::optional<DeviceFacts> FactsOf(udev_device* device)
{
    const char* node = udev_device_get_devnode(device);
    const char* sysname = udev_device_get_sysname(device);
    if (node == nullptr || sysname == nullptr || std::strncmp(sysname, "event", 5) != 0 ||
        !udev_device_get_is_initialized(device))
        return std::nullopt;
    udev_device* input = udev_device_get_parent_with_subsystem_devtype(device, "input", nullptr);
    DeviceFacts facts;
    facts.node = node;
    facts.name = Attribute(input, "name");
    facts.phys = Attribute(input, "phys");
    const char* syspath = udev_device_get_syspath(device);
    if (syspath != nullptr) {
        char* resolved = realpath(syspath, nullptr);
        facts.syspath = resolved != nullptr ? resolved : syspath;
        std::free(resolved);
    }
    facts.links = InputLinks(device);
    facts.bus = Property(device, "ID_BUS");
    facts.mouse = Flag(device, "ID_INPUT_MOUSE");
    facts.touchpad = Flag(device, "ID_INPUT_TOUCHPAD");
    facts.tablet = Flag(device, "ID_INPUT_TABLET");
    facts.pointingStick = Flag(device, "ID_INPUT_POINTINGSTICK");
    facts.wheel = CapabilityHas(Attribute(input, "capabilities/rel").c_str(), REL_WHEEL);
    facts.modifiers = HasModifiers(input);
    return facts;
}
