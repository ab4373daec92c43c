// Which settings file a verb reads.
#ifndef SPINDREL_SETTINGS_PATH_H
#define SPINDREL_SETTINGS_PATH_H

#include <optional>
#include <string>

// The environment variable that names the file for every verb.
extern const char* const kSettingsVariable; // "SPINDREL_SETTINGS"

// The file a verb reads when neither its arguments nor the environment name
// one: the Linux host's.
const char* DefaultSettingsPath();

struct SettingsChoice
{
    std::string path;
    // Named by the user (an argument or the environment), so that a file
    // that is not there is worth a word; the default may well be absent.
    bool named;
    // The environment variable was set but empty, which does not name one.
    bool variableEmpty;
};

// The file named on the command line, else $SPINDREL_SETTINGS when it is set
// and not empty, else DefaultSettingsPath().
SettingsChoice ChooseSettings(const std::optional<std::string>& given);

#endif // SPINDREL_SETTINGS_PATH_H
