// Where the daemon's devices go: each device's block and decision over the
// whole list, and what the daemon does about it when devices come or the
// settings are read again. One placing for the daemon's start, its
// hot-plug, its reload and spindrel devices, so that none can disagree.
#ifndef SPINDREL_DAEMON_PLACEMENT_H
#define SPINDREL_DAEMON_PLACEMENT_H

#include "daemon/DeviceRole.h"
#include "linuxsettings/LinuxSettings.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A device placed: the block that applies to it and the rule's decision
// under that block.
struct Placed
{
    const DeviceBlock* block = nullptr; // null: the top-level settings
    Decision decision{Role::Leave, ""};
};

// Names a block as the journal and spindrel devices do: "the block on line
// 3 (device "...")", "the top-level settings" for null.
using BlockNamer = std::function<std::string(const DeviceBlock*)>;

// Places each device of the list: the mice first, so that a node with a
// wheel of a mouse's device goes with that mouse, under the mouse's block
// when no block names the node itself; each then decided under its block
// (DecideUnder). Returns one for each device, in the list's order. Throws
// std::bad_alloc when memory runs out.
std::vector<Placed> PlaceDevices(const std::vector<const DeviceFacts*>& devices,
                                 const DeviceChoices& choices, const LinuxSettings& settings,
                                 const BlockNamer& blockText);

// What the daemon does with a device when the devices are placed again.
enum class Move
{
    Take,   // a new device: grab, watch or leave it as placed
    Again,  // its decision changed: let it go, then take it as placed
    Rebind, // the same decision: it runs its block, read again or another
    Keep    // nothing changes
};

// A device the daemon has, with how it was placed, or a new one (was
// empty). stale: it runs settings older than those placed by, read again
// since it was placed (or while memory ran out before it was rebound).
struct KnownDevice
{
    const DeviceFacts* facts;
    std::optional<Placed> was;
    bool stale = false;
};

struct PlacingStep
{
    size_t device; // its index in the list planned
    Placed placed;
    Move move;
};

// Places the devices again (PlaceDevices) and says what to do with each,
// in the order to do it: the mice first; a stale device kept runs its block
// anew. Throws std::bad_alloc when memory runs out.
std::vector<PlacingStep> PlanPlacing(const std::vector<KnownDevice>& devices,
                                     const DeviceChoices& choices, const LinuxSettings& settings,
                                     const BlockNamer& blockText);

// What to tell of the blocks that name none of the devices, a line each:
// "the block on line 70 (device "...") names no device plugged in now
// (closest: "...")", the closest of the devices' names and ids; twenty at
// most, then a line that counts the rest. Throws std::bad_alloc.
std::vector<std::string> BlocksThatNameNothing(const LinuxSettings& settings,
                                               const std::vector<const DeviceFacts*>& devices,
                                               const BlockNamer& blockText);

// "take", "again", "rebind" or "keep", for failure messages and traces.
const char* MoveName(Move move);

#endif // SPINDREL_DAEMON_PLACEMENT_H
