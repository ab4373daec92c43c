/*
 * Works out which parameter of a loaded tree decides each key and whether its value converts.
 * FindKeyOrigin settles a missing file, key or value by itself, and ReadValue, called only when a
 * first value exists, tries the conversion for the key's kind. The converted numbers are dropped,
 * since the result tells where a setting comes from, not what it is.
 */
#include "KeyOrigins.h"

#include <ModifierNames.h>
#include <NumberText.h>

#include <cstring>

const settings_parameter* LastParameter(const loaded_settings* handle, const char* name)
{
    if (handle == nullptr)
        return nullptr;
    // Searching from the end makes the last of several parameters with the same name win.
    for (int32 i = handle->parameter_count - 1; i >= 0; i--) {
        if (std::strcmp(handle->parameters[i].name, name) == 0)
            return &handle->parameters[i];
    }
    return nullptr;
}

bool IsModifierName(const char* value)
{
    return ModifierBit(value) != 0;
}

// A recognised boolean word gives the same answer whatever the absent
// default is; an unrecognised one gives that default back.
static bool IsBooleanWord(loaded_settings* handle, const char* key)
{
    // An unrecognised word gives false from the first call and true from the second, so the two
    // differ.
    return get_driver_boolean_parameter(handle, key, false, false) ==
           get_driver_boolean_parameter(handle, key, true, true);
}

static void ReadValue(loaded_settings* handle, KeyOrigin* found)
{
    const char* value = found->parameter->values[0];
    bool converted = true;
    switch (found->key->kind) {
    case SettingKind::Boolean:
        converted = IsBooleanWord(handle, found->key->name);
        break;
    case SettingKind::UnsignedNumber: {
        uint32 number = 0;
        converted = ConvertUnsigned32(value, &number, &found->outOfRange);
        break;
    }
    case SettingKind::SignedNumber: {
        int32 number = 0;
        converted = ConvertSigned32(value, &number, &found->outOfRange);
        break;
    }
    case SettingKind::ModifierName:
        // An unknown name still counts as converted, because it gives 0 and not the built-in
        // default; this flag alone marks it.
        found->unknownModifier = !IsModifierName(value);
        break;
    }
    found->origin = converted ? Origin::Value : Origin::NotConverted;
}

static KeyOrigin FindKeyOrigin(loaded_settings* handle, const SettingKey& key)
{
    KeyOrigin found{&key, Origin::FileNotUsed, LastParameter(handle, key.name)};
    if (handle == nullptr)
        return found;
    if (found.parameter == nullptr)
        found.origin = Origin::KeyAbsent;
    else if (found.parameter->value_count == 0)
        found.origin = Origin::NoValue;
    else
        ReadValue(handle, &found);
    return found;
}

std::vector<KeyOrigin> FindKeyOrigins(loaded_settings* handle)
{
    std::vector<KeyOrigin> origins;
    for (const SettingKey& key : kSettingKeys)
        origins.push_back(FindKeyOrigin(handle, key));
    return origins;
}
