#include "command/PluggedDevices.h"

#include "daemon/DeviceError.h"
#include "daemon/UdevFacts.h"

#include <libudev.h>

#include <algorithm>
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
            if (error.Gone())
                continue;
            console.Error(error.Text());
            whole = false;
        }
    }
    return whole;
}

std::vector<Placed> PlaceDevices(const std::vector<DeviceFacts>& found,
                                 const DeviceChoices& choices, const LinuxFile& settings)
{
    std::vector<size_t> order(found.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    InPlacingOrder(order, choices, [&found](size_t i) -> const DeviceFacts& { return found[i]; });
    std::vector<Placed> placed(found.size(), Placed{nullptr, {Role::Leave, ""}});
    for (const size_t i : order) {
        const DeviceFacts& facts = found[i];
        const DeviceFacts* mouse = nullptr;
        const DeviceBlock* mouseBlock = nullptr;
        for (size_t j = 0; j < found.size() && mouse == nullptr; j++) {
            if (j != i && IsMouseOf(facts, found[j], placed[j].decision, choices)) {
                mouse = &found[j];
                mouseBlock = placed[j].block;
            }
        }
        placed[i].block = BlockFor(settings.Linux(), facts, choices, mouse, mouseBlock);
        placed[i].decision = DecideUnder(facts, choices, mouse, placed[i].block,
                                         settings.BlockText(placed[i].block));
    }
    return placed;
}
