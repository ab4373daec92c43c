/*
 * Picks the settings file by precedence, argument before environment before default, and records
 * how it was picked so that messages can tell the cases apart.
 */
#include "command/SettingsPath.h"

#include "linuxsettings/LinuxDefaults.h"

#include <cstdlib>

const char* const kSettingsVariable = "SPINDREL_SETTINGS";

const char* DefaultSettingsPath()
{
    return kLinuxSettingsPath;
}

SettingsChoice ChooseSettings(const std::optional<std::string>& given)
{
    if (given)
        return {*given, true, false};
    const char* fromEnvironment = std::getenv(kSettingsVariable);
    if (fromEnvironment != nullptr && *fromEnvironment != '\0')
        return {fromEnvironment, true, false};
    // A variable with text in it has returned above, so non-null here means set but empty.
    return {DefaultSettingsPath(), false, fromEnvironment != nullptr};
}
