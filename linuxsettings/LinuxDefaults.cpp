/*
 * Turns second-wheel detection off when the settings name none of its patterns, and words that
 * rule for the help. Both functions pick the patterns with IsPattern, so the help's list follows
 * the key table.
 */
#include "linuxsettings/LinuxDefaults.h"

#include <algorithm>
#include <limits>
#include <vector>

const char* const kLinuxSettingsPath = SPINDREL_SETTINGS_FILE;
const char* const kLinuxOptionsPath = SPINDREL_OPTIONS_FILE;

namespace {

// The second wheel's patterns are the record's deltas.
bool IsPattern(const SettingKey& key)
{
    return key.delta != nullptr;
}

} // namespace

bool ApplyLinuxDefaults(Spindrel& filter, const SettingsReadings& readings)
{
    const bool patternGiven =
        std::any_of(readings.begin(), readings.end(), [](const KeyReading& r) {
            // A pattern whose value does not read still counts as given, and one given is enough
            // to leave them all alone.
            return IsPattern(*r.key) && r.source != ValueSource::KeyAbsent;
        });
    if (patternGiven)
        return false;
    for (const KeyReading& reading : readings) {
        // Other keys have a null delta, which must not be dereferenced.
        if (IsPattern(*reading.key))
            filter.*reading.key->delta = std::numeric_limits<float>::quiet_NaN();
    }
    return true;
}

std::string LinuxDetectionRule()
{
    std::vector<const char*> patterns;
    for (const SettingKey& key : kSettingKeys) {
        if (IsPattern(key))
            patterns.push_back(key.name);
    }
    std::string rule = "second-wheel detection is off unless the file sets ";
    // Four names come out as "a, b, c or d".
    for (size_t i = 0; i < patterns.size(); i++)
        rule += (i == 0 ? "" : i + 1 == patterns.size() ? " or " : ", ") + std::string(patterns[i]);
    return rule;
}
