// Where and how the filter runs on Linux, where it differs from the add-on.
#ifndef SPINDREL_LINUX_DEFAULTS_H
#define SPINDREL_LINUX_DEFAULTS_H

#include "addon/SettingsReading.h"

#include <string>

// The settings file the Linux host reads: /etc/spindrel/spindrel.settings.
extern const char* const kLinuxSettingsPath;

// Where spindrel.service takes the daemon's options from, as
// SPINDREL_OPTIONS: /etc/default/spindrel.
extern const char* const kLinuxOptionsPath;

// On Linux a second wheel reports REL_HWHEEL, and an ordinary wheel flicked
// fast reports REL_WHEEL +-2, which the add-on's default patterns would take
// for the second wheel. So unless the file sets one of the second wheel's
// patterns (the keys of the record's deltas), detection is off: the four
// patterns are NaN, which no delta equals. True when it switched detection
// off.
bool ApplyLinuxDefaults(Spindrel& filter, const SettingsReadings& readings);

// That rule as the help says it: "second-wheel detection is off unless the
// file sets x2_up, x2_down, y2_up or y2_down".
std::string LinuxDetectionRule();

#endif // SPINDREL_LINUX_DEFAULTS_H
