/*
 * Sorts the scanned devices into mice to grab and keyboards to watch. RoleOf decides for a device
 * by itself, and the names given to include settle only the keyboards that have a pointer. The
 * mice keep the order of devices, and their numbers in the written files follow from it.
 */
#include "setup/SetupPlan.h"

#include "setup/DeviceRoles.h"

#include <algorithm>
#include <filesystem>

namespace {

bool Names(const std::string& given, const InputDevice& device)
{
    if (given == device.node || given == device.name)
        return true;
    // A link may be given whole or by its last part: "/dev/input/by-id/usb-X-event-mouse" also
    // answers to "usb-X-event-mouse".
    return std::any_of(device.links.begin(), device.links.end(), [&](const std::string& link) {
        return given == link || given == std::filesystem::path(link).filename().string();
    });
}

bool NamedIn(const std::vector<std::string>& includes, const InputDevice& device)
{
    return std::any_of(includes.begin(), includes.end(),
                       [&](const std::string& given) { return Names(given, device); });
}

PlannedDevice Planned(const InputDevice& device, const std::vector<InputDevice>& devices)
{
    // The selector is chosen with the whole scan at hand, not from the device alone.
    return {device, SelectorFor(device, devices)};
}

} // namespace

SetupPlan PlanSetup(const std::vector<InputDevice>& devices,
                    const std::vector<std::string>& includes)
{
    SetupPlan plan;
    for (const InputDevice& device : devices) {
        switch (RoleOf(device)) {
        case DeviceRole::Mouse:
            plan.mice.push_back(Planned(device, devices));
            break;
        case DeviceRole::Keyboard:
            plan.keyboards.push_back(Planned(device, devices));
            break;
        case DeviceRole::KeyboardWithPointer:
            // One name can match several devices, and then each keyboard with a pointer among them
            // is grabbed.
            if (NamedIn(includes, device)) {
                plan.mice.push_back(Planned(device, devices));
            } else {
                plan.keyboards.push_back(Planned(device, devices));
                plan.pointersLeftAlone.push_back(device);
            }
            break;
        case DeviceRole::Other:
            break;
        }
    }
    // Runs after the sorting because it looks through the finished mice: a name that fits only a
    // plain keyboard is reported as unknown too.
    for (const std::string& given : includes) {
        const bool named =
            std::any_of(plan.mice.begin(), plan.mice.end(),
                        [&](const PlannedDevice& mouse) { return Names(given, mouse.device); });
        if (!named)
            plan.unknownIncludes.push_back(given);
    }
    return plan;
}
