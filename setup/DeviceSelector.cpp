/*
 * Matches devices against selectors, and composes a selector for a given device. SelectorFor
 * quotes the device's own texts with RegexLiteral and then runs the result through Selects over
 * the whole list, so its answer about other devices follows the same rules as the matching.
 * Devices are told apart by their node. Patterns are compiled at each comparison, so a bad one
 * throws only when a comparison reaches it.
 */
#include "setup/DeviceSelector.h"

#include "setup/BackslashEscaped.h"
#include "setup/InputNames.h"

#include <algorithm>
#include <regex>
#include <string_view>

namespace {

bool WholeMatch(const std::string& pattern, const std::string& text)
{
    return std::regex_match(text, std::regex(pattern, std::regex::ECMAScript));
}

bool FieldTakes(const std::optional<std::string>& pattern, const std::string& text)
{
    return !pattern || WholeMatch(*pattern, text);
}

template <typename Has>
bool AnySet(const std::vector<std::vector<unsigned>>& sets, Has has)
{
    // any_of over no sets would be false, so the empty list is answered first. An empty set inside
    // the list takes every device, as all_of over nothing is true.
    if (sets.empty())
        return true;
    return std::any_of(sets.begin(), sets.end(), [&](const std::vector<unsigned>& set) {
        return std::all_of(set.begin(), set.end(), has);
    });
}

bool IsByIdLink(const std::string& link)
{
    constexpr std::string_view byId = "/dev/input/by-id/";
    return link.compare(0, byId.size(), byId) == 0;
}

// Devices that udev would give the same by-id link: the link is made of the
// bus, the name, the serial and the interface, and two such devices take
// turns at it.
bool SameIdentity(const InputDevice& a, const InputDevice& b)
{
    return a.bustype == b.bustype && a.vendor == b.vendor && a.product == b.product &&
           a.name == b.name && a.uniq == b.uniq;
}

bool SelectsAnotherOf(const DeviceSelector& selector, const InputDevice& device,
                      const std::vector<InputDevice>& devices)
{
    return std::any_of(devices.begin(), devices.end(), [&](const InputDevice& other) {
        return other.node != device.node && Selects(selector, other);
    });
}

// Ids are read from hexadecimal but matched in decimal: an id file with 001a is matched as "26".
std::string Decimal(unsigned value)
{
    return std::to_string(value);
}

} // namespace

bool Selects(const DeviceSelector& selector, const InputDevice& device)
{
    // A device without links fails here, since none_of over an empty list is true.
    if (selector.link &&
        std::none_of(device.links.begin(), device.links.end(),
                     [&](const std::string& link) { return WholeMatch(*selector.link, link); }))
        return false;
    if (!FieldTakes(selector.name, device.name) || !FieldTakes(selector.location, device.phys) ||
        !FieldTakes(selector.id, device.uniq) ||
        !FieldTakes(selector.vendor, Decimal(device.vendor)) ||
        !FieldTakes(selector.product, Decimal(device.product)) ||
        !FieldTakes(selector.bustype, Decimal(device.bustype)) ||
        !FieldTakes(selector.driverVersion, Decimal(EvdevDriverVersion())))
        return false;
    if (selector.properties &&
        !AnySet(*selector.properties, [&](unsigned p) { return device.HasProperty(p); }))
        return false;
    for (const auto& [type, sets] : selector.events) {
        // Every listed type is required, while the sets within a type are alternatives: [[30, 48],
        // [57]] takes codes 30 and 48 together, or 57. The capture type = type is there because a
        // C++17 lambda cannot capture a structured binding by name.
        if (!device.Has(type) ||
            !AnySet(sets, [&, type = type](unsigned code) { return device.Has(type, code); }))
            return false;
    }
    return true;
}

std::string RegexLiteral(std::string_view text)
{
    // "Pad (2)" becomes "Pad \(2\)". A slash or a hyphen is left alone, being literal outside
    // brackets.
    return BackslashEscaped(text, "^$\\.*+?()[]{}|");
}

ChosenSelector SelectorFor(const InputDevice& device, const std::vector<InputDevice>& devices)
{
    const bool sharesItsIdentity =
        std::any_of(devices.begin(), devices.end(), [&](const InputDevice& other) {
            return other.node != device.node && SameIdentity(device, other);
        });
    ChosenSelector chosen;
    DeviceSelector& selector = chosen.selector;
    // The links are by-id first, then by-path.
    for (const std::string& link : device.links) {
        if (IsByIdLink(link) && sharesItsIdentity)
            continue;
        selector.link = RegexLiteral(link);
        chosen.summary = link;
        break;
    }
    if (!selector.link) {
        selector.name = RegexLiteral(device.name);
        selector.vendor = Decimal(device.vendor);
        selector.product = Decimal(device.product);
        chosen.summary = "its name, vendor and product";
        // The uniq is added only when the first three fields also take another device.
        if (SelectsAnotherOf(selector, device, devices) && !device.uniq.empty()) {
            selector.id = RegexLiteral(device.uniq);
            chosen.summary = "its name, vendor, product and uniq";
        }
    }
    // Asked again of the finished selector, since the uniq may have narrowed it.
    chosen.alone = !SelectsAnotherOf(selector, device, devices);
    return chosen;
}
