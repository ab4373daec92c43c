/*
 * Sets the Linux defaults of a filter: when no pattern key of the second wheel is given, each
 * pattern field becomes NaN; a single given key leaves them all as they are.
 */
#include "LinuxDefaults.h"

#include <Spindrel.h>

#include <algorithm>
#include <limits>

const char* const kLinuxSettingsPath = "/etc/interception/spindrel.settings";

// The second wheel's patterns are the record's deltas.
static bool IsPattern(const KeyReading& reading)
{
    return reading.key->delta != nullptr;
}

bool ApplyLinuxDefaults(Spindrel& filter, const SettingsReadings& readings)
{
    const bool patternGiven =
        std::any_of(readings.begin(), readings.end(), [](const KeyReading& r) {
            return IsPattern(r) && r.source != ValueSource::KeyAbsent;
        });
    if (patternGiven)
        return false;
    // NaN compares equal to nothing, itself included.
    for (const KeyReading& reading : readings) {
        if (IsPattern(reading))
            filter.*reading.key->delta = std::numeric_limits<float>::quiet_NaN();
    }
    return true;
}
