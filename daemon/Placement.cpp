/*
 * Gives each device its settings block and its decision, and compares that with how it was placed
 * before to plan the daemon's moves. PlaceDevices and PlanPlacing share PlacingOrder and
 * PlaceInOrder, so the same input is placed by the same steps. The order matters because a
 * device's block and decision can depend on a mouse placed earlier in the pass. PlaceInOrder's
 * result is indexed as the input list, while a plan runs in placing order and carries the index.
 */
#include "daemon/Placement.h"

#include "text/SafeText.h"
#include "text/Suggestion.h"

#include <algorithm>
#include <numeric>

namespace {

// The devices' indexes in the placing order: the mice first, so that the
// wheels on nodes of their own find their mouse placed; else as they came.
std::vector<size_t> PlacingOrder(const std::vector<const DeviceFacts*>& devices,
                                 const DeviceChoices& choices)
{
    std::vector<size_t> order(devices.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Stable, so each group keeps the list's order: of keyboard, mouse, wheel node, mouse, the
    // order is 1, 3, 0, 2.
    std::stable_partition(order.begin(), order.end(),
                          [&](size_t i) { return GrabsAsMouse(*devices[i], choices); });
    return order;
}

std::vector<Placed> PlaceInOrder(const std::vector<const DeviceFacts*>& devices,
                                 const std::vector<size_t>& order, const DeviceChoices& choices,
                                 const LinuxSettings& settings, const BlockNamer& blockText)
{
    // A device not placed yet is left, and so is no device's mouse.
    std::vector<Placed> placed(devices.size());
    for (const size_t i : order) {
        const DeviceFacts& facts = *devices[i];
        const DeviceFacts* mouse = nullptr;
        const DeviceBlock* mouseBlock = nullptr;
        // The first match in list order wins. IsMouseOf is given the other device's decision so
        // far, which is Leave until that device has been placed.
        for (size_t j = 0; j < devices.size() && mouse == nullptr; j++) {
            if (j != i && IsMouseOf(facts, *devices[j], placed[j].decision, choices)) {
                mouse = devices[j];
                mouseBlock = placed[j].block;
            }
        }
        // The block comes first, as the decision is made under it. mouseBlock is null both without
        // a mouse and for a mouse under the top-level settings; mouse tells the two apart.
        placed[i].block = BlockFor(settings, facts, choices, mouse, mouseBlock);
        placed[i].decision =
            DecideUnder(facts, choices, mouse, placed[i].block, blockText(placed[i].block));
    }
    return placed;
}

bool SameDecision(const Decision& a, const Decision& b)
{
    return a.role == b.role && a.reason == b.reason;
}

} // namespace

std::vector<Placed> PlaceDevices(const std::vector<const DeviceFacts*>& devices,
                                 const DeviceChoices& choices, const LinuxSettings& settings,
                                 const BlockNamer& blockText)
{
    return PlaceInOrder(devices, PlacingOrder(devices, choices), choices, settings, blockText);
}

std::vector<PlacingStep> PlanPlacing(const std::vector<KnownDevice>& devices,
                                     const DeviceChoices& choices, const LinuxSettings& settings,
                                     const BlockNamer& blockText)
{
    std::vector<const DeviceFacts*> facts;
    facts.reserve(devices.size());
    for (const KnownDevice& device : devices)
        facts.push_back(device.facts);
    const std::vector<size_t> order = PlacingOrder(facts, choices);
    std::vector<Placed> placed = PlaceInOrder(facts, order, choices, settings, blockText);
    std::vector<PlacingStep> plan;
    plan.reserve(devices.size());
    for (const size_t i : order) {
        // The tests run from the strongest move down: a device that is stale and also has a new
        // decision gets Again, not Rebind. Blocks are compared by address, so an equal block at
        // another address counts as another.
        const std::optional<Placed>& was = devices[i].was;
        Move move = Move::Keep;
        if (!was)
            move = Move::Take;
        else if (!SameDecision(was->decision, placed[i].decision))
            move = Move::Again;
        else if (devices[i].stale || was->block != placed[i].block)
            move = Move::Rebind;
        plan.push_back({i, std::move(placed[i]), move});
    }
    return plan;
}

std::vector<std::string> BlocksThatNameNothing(const LinuxSettings& settings,
                                               const std::vector<const DeviceFacts*>& devices,
                                               const BlockNamer& blockText)
{
    std::vector<std::string> known;
    for (const DeviceFacts* device : devices) {
        known.push_back(device->name);
        known.push_back(IdsText(*device));
    }
    std::vector<std::string> lines;
    size_t unnamed = 0;
    for (const std::unique_ptr<DeviceBlock>& block : settings.Blocks()) {
        const bool names = std::any_of(devices.begin(), devices.end(), [&](const DeviceFacts* one) {
            return block->Matches(IdentityOf(*one));
        });
        // The increment runs whenever names is false, so blocks past the limit are still counted.
        // With a limit of 20 and 23 such blocks, 20 get a line and the last line tells of 3 more.
        if (names || unnamed++ >= kMostBlocksTold)
            continue;
        std::string closest;
        // Selectors are tried in turn until one brings a suggestion; a Bad one is passed over.
        for (const Selector& selector : block->Selectors()) {
            if (closest.empty() && selector.form != SelectorForm::Bad)
                closest = Suggest(selector.text, known);
        }
        lines.push_back(blockText(block.get()) + " names no device plugged in now" +
                        (closest.empty() ? "" : " (closest: " + Quoted(closest) + ")"));
    }
    if (unnamed > kMostBlocksTold)
        lines.push_back(std::to_string(unnamed - kMostBlocksTold) +
                        " more blocks name no device plugged in now");
    return lines;
}

const char* MoveName(Move move)
{
    switch (move) {
    case Move::Take:
        return "take";
    case Move::Again:
        return "again";
    case Move::Rebind:
        return "rebind";
    case Move::Keep:
        break;
    }
    return "keep";
}
