// Reading the settings file into the filter's settings record.
#include "ModifierNames.h"
#include "NumberText.h"
#include "SettingKeys.h"
#include "Spindrel.h"

#include <settings_file.h>

const char* const kSpindrelSettingsPath = "/boot/home/config/settings/spindrel.settings";

// A key's kind decides which of the three member pointers ReadSetting follows, so that one must be
// set; following a null one is undefined.
const SettingKey kSettingKeys[11] = {
    {"toggle_wheels", SettingKind::Boolean, nullptr, nullptr, &Spindrel::toggle_wheels, nullptr,
     nullptr},
    {"invert_horizontal", SettingKind::Boolean, nullptr, nullptr, &Spindrel::invert_horizontal,
     nullptr, nullptr},
    {"invert_vertical", SettingKind::Boolean, nullptr, nullptr, &Spindrel::invert_vertical, nullptr,
     nullptr},
    {"speedup_factor", SettingKind::UnsignedNumber, "2", "0", nullptr, &Spindrel::speedup_factor,
     nullptr},
    {"accel_key", SettingKind::ModifierName, "", "", nullptr, &Spindrel::accel_key, nullptr},
    {"wheel_toggle_key", SettingKind::ModifierName, "B_SCROLL_LOCK", "", nullptr,
     &Spindrel::wheel_toggle_key, nullptr},
    {"bypass_key", SettingKind::ModifierName, "", "", nullptr, &Spindrel::bypass_key, nullptr},
    {"x2_up", SettingKind::SignedNumber, "0", "0", nullptr, nullptr, &Spindrel::x2_up},
    {"x2_down", SettingKind::SignedNumber, "0", "0", nullptr, nullptr, &Spindrel::x2_down},
    {"y2_up", SettingKind::SignedNumber, "-2", "0", nullptr, nullptr, &Spindrel::y2_up},
    {"y2_down", SettingKind::SignedNumber, "2", "0", nullptr, nullptr, &Spindrel::y2_down},
};

void Spindrel::LoadSettings()
{
    LoadSettingsFrom(kSpindrelSettingsPath);
}

// Every text a query hands out lives in the handle, so each is used up before
// the handle is released at the end.
void Spindrel::LoadSettingsFrom(const char* path)
{
    loaded_settings* settings = load_driver_settings_from_path(path);
    // Without a handle no key is read, and the fields keep the values they had before the call.
    if (settings != nullptr) {
        for (const SettingKey& key : kSettingKeys)
            ReadSetting(settings, key);
    }
    unload_driver_settings(settings);
}

// Not for booleans, whose default texts are null. The other kinds get the file's value or one of
// the key's two defaults, so callers convert them all alike.
static const char* Text(loaded_settings* settings, const SettingKey& key)
{
    return get_driver_parameter(settings, key.name, key.ifAbsent, key.ifNoValue);
}

void Spindrel::ReadSetting(loaded_settings* settings, const SettingKey& key)
{
    switch (key.kind) {
    case SettingKind::Boolean:
        this->*key.flag =
            get_driver_boolean_parameter(settings, key.name, kBooleanIfAbsent, kBooleanIfNoValue);
        break;
    case SettingKind::UnsignedNumber:
        // The result can be ignored because the conversion writes only on success: "3x" leaves
        // speedup_factor as it was.
        ConvertUnsigned32(Text(settings, key), &(this->*key.word));
        break;
    case SettingKind::SignedNumber: {
        // The field is a float, so the integer is converted into a local first and stored only if
        // the whole text was a number; "-2" becomes -2.0.
        int32 number = 0;
        if (ConvertSigned32(Text(settings, key), &number))
            this->*key.delta = static_cast<float>(number);
        break;
    }
    case SettingKind::ModifierName:
        // An unknown or empty name stores 0, a mask that is never active. So wheel_toggle_key
        // alone on its line switches that key off, while leaving it out gives B_SCROLL_LOCK.
        this->*key.word = StringToKey(Text(settings, key));
        break;
    }
}

uint32 Spindrel::StringToKey(const char* name)
{
    return ModifierBit(name);
}
