/*
 * Collects the facts of the input devices through udev, then asks the daemon's placing code what
 * it would do with them under a settings file. A device that cannot be read costs only its own
 * entry, while failing to reach udev ends the whole reading.
 */
#include "command/PluggedDevices.h"

#include "daemon/DeviceError.h"
#include "daemon/UdevFacts.h"

#include <libudev.h>

#include <cerrno>
#include <memory>

namespace {

struct UdevUnref
{
    void operator()(udev* context) const { udev_unref(context); }
};

} // namespace

bool ReadPluggedDevices(Console& console, std::vector<DeviceFacts>* found)
{
    // Cleared so that a failing udev_new is not blamed on an error left by an earlier call; if it
    // sets none, ENOMEM is reported.
    errno = 0;
    const std::unique_ptr<udev, UdevUnref> context(udev_new());
    if (context == nullptr)
        FailStep(errno != 0 ? errno : ENOMEM, "cannot ask udev");
    bool whole = true;
    for (const std::string& syspath : ListInputDevices()) {
        try {
            if (std::optional<DeviceFacts> facts = FactsAt(context.get(), syspath))
                found->push_back(std::move(*facts));
        } catch (const DeviceError& error) {
            // A device unplugged between the listing and the reading is simply no longer part of
            // the answer, so the result stays whole.
            if (error.Gone())
                continue;
            console.Error(error.Text());
            whole = false;
        }
    }
    return whole;
}

std::vector<Placed> PlaceUnder(const LinuxFile& settings, const std::vector<DeviceFacts>& found,
                               const DeviceChoices& choices)
{
    // These point into found, which must stay unchanged while they are used.
    std::vector<const DeviceFacts*> devices;
    devices.reserve(found.size());
    for (const DeviceFacts& facts : found)
        devices.push_back(&facts);
    return PlaceDevices(devices, choices, settings.Linux(), [&settings](const DeviceBlock* block) {
        return settings.BlockText(block);
    });
}
