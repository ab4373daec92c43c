// What `spindrel explain` prints: each field of a settings record, its
// value, and where the value comes from.
#ifndef SPINDREL_EXPLANATION_H
#define SPINDREL_EXPLANATION_H

#include "hosting/SettingsSource.h"
#include "linuxsettings/LinuxSettings.h"

#include <string>

struct Explained
{
    const SettingsSource& source;
    bool taken; // whether the file is used
    const Spindrel& filter;
    const SettingsReadings& readings;
    bool detectionOff; // the Linux host switched second-wheel detection off
    // The Linux host's record, whose keys follow the add-on's; null for the
    // add-on's reading.
    const HostRecord* record;
};

// The add-on's reading of a file, and the Linux host's of one of its
// records.
Explained AddOnExplained(const SettingsSource& source, const Spindrel& filter,
                         const SettingsReadings& readings);
Explained RecordExplained(const SettingsSource& source, const HostRecord& record);

// One line a field (unused keys set none), in the order of kSettingKeys,
// then the Linux keys':
//     speedup_factor    16                           line 4: "0x10", hexadecimal
std::string ExplainTable(const Explained& explained);

// One JSON object of field names and values, in the same order.
std::string ExplainJson(const Explained& explained);

#endif // SPINDREL_EXPLANATION_H
