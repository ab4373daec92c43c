// udevmon's DEVICE selectors: which devices a job is run for. Each text field
// given is a regular expression (ECMAScript) that must match the whole of
// the device's text: LINK any one of its links, NAME, LOCATION (phys) and ID
// (uniq) those strings, and VENDOR, PRODUCT, BUSTYPE and DRIVER_VERSION the
// numbers written in decimal. PROPERTIES and EVENTS list alternatives, each
// a set the device must have all of.
#ifndef SPINDREL_DEVICE_SELECTOR_H
#define SPINDREL_DEVICE_SELECTOR_H

#include "setup/InputDevices.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct DeviceSelector
{
    std::optional<std::string> link;
    std::optional<std::string> name;
    std::optional<std::string> location;
    std::optional<std::string> id;
    std::optional<std::string> vendor;
    std::optional<std::string> product;
    std::optional<std::string> bustype;
    std::optional<std::string> driverVersion;

    // Any one of the sets, when given; an empty list takes every device.
    std::optional<std::vector<std::vector<unsigned>>> properties;
    // For each event type listed, any one of the sets of its codes; an empty
    // list takes every device of that type.
    std::map<unsigned, std::vector<std::vector<unsigned>>> events;
};

// Whether the selector takes the device. Throws std::regex_error for a field
// that is no regular expression.
bool Selects(const DeviceSelector& selector, const InputDevice& device);

// The regular expression that matches text and nothing else.
std::string RegexLiteral(std::string_view text);

struct ChosenSelector
{
    DeviceSelector selector;
    std::string summary; // the link, or "its name, vendor and product"
    bool alone = true;   // it selects no other device of those it was chosen among
};

// The selector setup writes for one of devices: its by-id link where it has
// one that no other device could have made (a device of the same name, ids
// and uniq makes the same link), else its by-path link, else its name and
// ids, with its uniq where that tells it from another device.
ChosenSelector SelectorFor(const InputDevice& device, const std::vector<InputDevice>& devices);

#endif // SPINDREL_DEVICE_SELECTOR_H
