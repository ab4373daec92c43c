/*
 * Ties each settings key to its kind, its default texts and the Spindrel member it sets, and finds
 * an entry by name. Code that reads settings picks the member pointer by kind, so an entry must
 * fill the pointer its kind uses and leave the others null.
 */
#include "addon/SettingKeys.h"

#include <cstring>

// Defaults are texts because they take the same conversion as a value from the file: without y2_up
// the text "-2" gives -2.0, while y2_up alone on its line gives "0".
const SettingKey kSettingKeys[15] = {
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
    // The first wheel's deltas: the filter takes every report that is not
    // the second wheel's for the first wheel, so it never needs them.
    {"x1_up", SettingKind::Unused, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"x1_down", SettingKind::Unused, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"y1_up", SettingKind::Unused, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"y1_down", SettingKind::Unused, nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The result points into the constant table, so nobody frees it; name must not be null.
const SettingKey* FindSettingKey(const char* name)
{
    for (const SettingKey& key : kSettingKeys) {
        if (std::strcmp(key.name, name) == 0)
            return &key;
    }
    return nullptr;
}
