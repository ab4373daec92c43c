// What the daemon does with each device, as it keeps it in its runtime
// folder for spindrel devices to show: one line a device,
//     NODE <tab> ROLE <tab> NAME <tab> REASON
// written whole (a new file renamed over the old) at each change.
#ifndef SPINDREL_DAEMON_DEVICE_STATES_H
#define SPINDREL_DAEMON_DEVICE_STATES_H

#include "daemon/DeviceRole.h"

#include <string>
#include <vector>

extern const char* const kStatesName; // "devices", in the runtime folder

struct DeviceState
{
    std::string node;
    std::string name;
    Decision decision;
};

// The text of the file; tabs and line feeds in a name or reason become spaces.
std::string StatesText(const std::vector<DeviceState>& states);
// The lines of such a text that read; others are passed over.
std::vector<DeviceState> ParseStates(const std::string& text);

// Writes the file in folder; returns 0 or the errno of the step that failed.
int WriteStates(const std::string& folder, const std::vector<DeviceState>& states);

// Whether a daemon holds the lock in folder now.
bool DaemonRunning(const std::string& folder);

#endif // SPINDREL_DAEMON_DEVICE_STATES_H
