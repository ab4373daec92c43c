/*
 * Turns what an input device declares into the YAML text that uinput -c reads, and gathers beside
 * it what could not be carried over. DescribeVirtualMouse writes the identity first, then the
 * properties, then a line for each event type it can list. NameList renders each of those lists
 * and appends to leftOut on the way, so the entries there stand in the order of the walk.
 */
#include "setup/VirtualMouse.h"

#include "setup/InputNames.h"
#include "setup/YamlText.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cstdio>

namespace {

// codes must be in ascending order, since the place is found by binary search; the insert keeps it
// so, and a code already there is not added twice.
void AddCode(std::vector<unsigned>& codes, unsigned code)
{
    const auto at = std::lower_bound(codes.begin(), codes.end(), code);
    if (at == codes.end() || *at != code)
        codes.insert(at, code);
}

std::vector<unsigned> RelativeAxes(const InputDevice& mouse)
{
    // at() throws when there is no EV_REL entry; the caller comes here only from that very entry.
    // The copy leaves the device's own list as it was.
    std::vector<unsigned> axes = mouse.codes.at(EV_REL);
    AddCode(axes, REL_WHEEL);
    AddCode(axes, REL_HWHEEL);
    if (mouse.Has(EV_REL, REL_WHEEL_HI_RES) || mouse.Has(EV_REL, REL_HWHEEL_HI_RES)) {
        AddCode(axes, REL_WHEEL_HI_RES);
        AddCode(axes, REL_HWHEEL_HI_RES);
    }
    return axes;
}

// "EV_KEY 0x2f0": a value without a name, of a kind.
std::string Unnamed(const char* kind, unsigned value)
{
    char text[48];
    std::snprintf(text, sizeof text, "%s 0x%02x", kind, value);
    return text;
}

// "[A, B]" of the values' names, each unnamed one told in *leftOut.
template <typename Name>
std::string NameList(const std::vector<unsigned>& values, Name name, const char* kind,
                     std::vector<std::string>* leftOut)
{
    std::string list = "[";
    for (const unsigned value : values) {
        const char* text = name(value);
        if (text == nullptr) {
            leftOut->push_back(Unnamed(kind, value));
            continue;
        }
        // Longer than the bracket means a name was written; the position in values would not do,
        // as an unnamed first value would leave a stray comma.
        if (list.size() > 1)
            list += ", ";
        list += text;
    }
    return list + "]";
}

// The event types whose codes are listed: EV_SYN comes with every device,
// and EV_REP and EV_ABS take values that sysfs does not give.
bool ListsCodes(unsigned type)
{
    return type != EV_SYN && type != EV_REP && type != EV_ABS;
}

} // namespace

VirtualMouse DescribeVirtualMouse(const InputDevice& mouse, const std::string& header)
{
    VirtualMouse mouseOut;
    std::string& yaml = mouseOut.description;
    yaml = header;
    yaml += "NAME: " + YamlDoubleQuoted(mouse.name) + "\n";
    if (!mouse.uniq.empty())
        yaml += "ID: " + YamlDoubleQuoted(mouse.uniq) + "\n";
    if (const char* bus = BusName(mouse.bustype))
        yaml += std::string("BUSTYPE: ") + bus + "\n";
    yaml += "VENDOR: " + std::to_string(mouse.vendor) + "\n";
    yaml += "PRODUCT: " + std::to_string(mouse.product) + "\n";
    yaml += "VERSION: " + std::to_string(mouse.version) + "\n";
    yaml +=
        "PROPERTIES: " + NameList(mouse.properties, PropertyName, "INPUT_PROP", &mouseOut.leftOut) +
        "\n";
    yaml += "EVENTS:\n";
    for (const auto& [type, codes] : mouse.codes) {
        const char* typeName = EventTypeName(type);
        if (typeName == nullptr) {
            mouseOut.leftOut.push_back(Unnamed("event type", type));
            continue;
        }
        // Absolute axes go to leftOut only, as ListsCodes skips their type next; EV_SYN and EV_REP
        // are skipped without an entry.
        if (type == EV_ABS) {
            for (const unsigned axis : codes) {
                const char* name = EventCodeName(EV_ABS, axis);
                mouseOut.leftOut.push_back(name != nullptr ? name : Unnamed(typeName, axis));
            }
        }
        if (!ListsCodes(type))
            continue;
        // Before C++20 a lambda cannot capture a structured binding by name, hence the copy.
        const auto codeName = [type = type](unsigned code) { return EventCodeName(type, code); };
        yaml += std::string("  ") + typeName + ": " +
                NameList(type == EV_REL ? RelativeAxes(mouse) : codes, codeName, typeName,
                         &mouseOut.leftOut) +
                "\n";
    }
    return mouseOut;
}
