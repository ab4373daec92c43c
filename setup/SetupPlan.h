// Which devices setup grabs and which it watches, each with the selector its
// job is written with.
#ifndef SPINDREL_SETUP_PLAN_H
#define SPINDREL_SETUP_PLAN_H

#include "setup/DeviceSelector.h"
#include "setup/InputDevices.h"

#include <string>
#include <vector>

struct PlannedDevice
{
    InputDevice device;
    ChosenSelector selector;
};

struct SetupPlan
{
    // Grabbed, each into a muxer and a virtual mouse of its own; numbered
    // from 1 in this order.
    std::vector<PlannedDevice> mice;
    // Watched for their modifier keys and lock LEDs, which go to every
    // mouse's muxer.
    std::vector<PlannedDevice> keyboards;
    // Keyboards with a pointer that were not named to be grabbed, watched as
    // keyboards (and so among keyboards too).
    std::vector<InputDevice> pointersLeftAlone;
    // The names given to include that named no mouse or keyboard with a
    // pointer.
    std::vector<std::string> unknownIncludes;
};

// A name given to include names a device when it is one of its links, whole
// or the file name alone, its node, or its name.
SetupPlan PlanSetup(const std::vector<InputDevice>& devices,
                    const std::vector<std::string>& includes);

#endif // SPINDREL_SETUP_PLAN_H
