// Where each field of the settings record comes from in a loaded file: the
// key's last top-level parameter and what reading it gave.
#ifndef SPINDREL_KEY_ORIGINS_H
#define SPINDREL_KEY_ORIGINS_H

#include <SettingKeys.h>
#include <settings_file.h>

#include <vector>

enum class Origin
{
    FileNotUsed,  // the add-on does not take the file: built-in default
    KeyAbsent,    // built-in default
    NoValue,      // the key alone: its no-value default
    Value,        // the key's first value, read as its kind
    NotConverted, // a value that does not read as its kind: built-in default
                  // (for a boolean, a word not recognised, which gives false)
};

struct KeyOrigin
{
    const SettingKey* key;
    Origin origin;
    // The parameter that counts (the key's last top-level one), or null.
    const settings_parameter* parameter;
    // For Value: a number beyond 32 bits, taken as the nearer bound.
    bool outOfRange = false;
    // For Value of a modifier name: a name none of the sixteen, giving 0.
    bool unknownModifier = false;
};

// One entry per key, in the order of kSettingKeys. handle may be null.
std::vector<KeyOrigin> FindKeyOrigins(loaded_settings* handle);

// The last top-level parameter called name, or null.
const settings_parameter* LastParameter(const loaded_settings* handle, const char* name);

// True when value is one of the sixteen modifier names.
bool IsModifierName(const char* value);

#endif // SPINDREL_KEY_ORIGINS_H
