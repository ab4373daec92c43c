// The keys of the settings file: what each is read as, its defaults and the
// field it sets. The one place a key's name, kind or default is written.
#ifndef SPINDREL_SETTING_KEYS_H
#define SPINDREL_SETTING_KEYS_H

#include "addon/Spindrel.h"

enum class SettingKind
{
    Boolean,        // get_driver_boolean_parameter: false when absent, true alone
    UnsignedNumber, // 32-bit strtoul, base 0; kept when it does not convert
    SignedNumber,   // 32-bit strtol, base 0, to float; kept when it does not convert
    ModifierName,   // StringToKey: an empty or unknown name gives 0
    Unused          // accepted in a file, never read: the first wheel's deltas
};

struct SettingKey
{
    const char* name; // the key, and the field it sets
    SettingKind kind;
    // The texts get_driver_parameter answers when the key is absent and when
    // it has no value; null for booleans, whose defaults are below, and for
    // unused keys.
    const char* ifAbsent;
    const char* ifNoValue;
    // The field, by kind: flag for Boolean, word for UnsignedNumber and
    // ModifierName, delta for SignedNumber; none for Unused.
    bool Spindrel::*flag;
    uint32 Spindrel::*word;
    float Spindrel::*delta;
};

// Whether the key sets a field of the record: every key but the unused.
inline bool HasField(const SettingKey& key)
{
    return key.kind != SettingKind::Unused;
}

// The boolean defaults: a key absent, a key alone on its line.
constexpr bool kBooleanIfAbsent = false;
constexpr bool kBooleanIfNoValue = true;

// Every key, in the order LoadSettings reads them; the unused ones last.
extern const SettingKey kSettingKeys[15];

// The key of that name, compared exactly, or null.
const SettingKey* FindSettingKey(const char* name);

#endif // SPINDREL_SETTING_KEYS_H
