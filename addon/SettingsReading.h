// The one reading of a loaded settings file: each key queried as LoadSettings
// must, converted as its kind prescribes, and stored into a settings record.
// Asked for it, the reading also says how each value came about, so that the
// spindrel command can show a user what the add-on did with the file without
// interpreting a key itself.
#ifndef SPINDREL_SETTINGS_READING_H
#define SPINDREL_SETTINGS_READING_H

#include "addon/SettingKeys.h"

#include <settings_file.h>

#include <vector>

class Spindrel;

// Where a key's value came from.
enum class ValueSource
{
    KeyAbsent,   // no top-level parameter of that name: the absent default
    NoValue,     // the key alone: its no-value default
    Value,       // the first value of the parameter that counts
    NotConverted // a value that does not read as the kind: the absent default
};

// What a user must know about how a text was converted: bits of a
// KeyReading's facts.
inline constexpr uint32 kOutOfRange = 1u << 0;   // a number beyond 32 bits: the nearer bound
inline constexpr uint32 kWrapped = 1u << 1;      // unsigned with a minus sign: modulo 2^32
inline constexpr uint32 kOctal = 1u << 2;        // a leading 0 made it octal: "010" is 8, "08" none
inline constexpr uint32 kHexadecimal = 1u << 3;  // "0x": hexadecimal
inline constexpr uint32 kInexactFloat = 1u << 4; // no exact float: the nearest one is stored
inline constexpr uint32 kNotABoolean = 1u << 5;  // no boolean word: false
inline constexpr uint32 kNotAModifier = 1u << 6; // none of the sixteen names: 0, the feature off
inline constexpr uint32 kEmptyValue = 1u << 7;   // an empty value ("key =" at a line's end)

struct KeyReading
{
    const SettingKey* key;
    ValueSource source = ValueSource::KeyAbsent;
    // The top-level parameter that counts (the key's last), or null when the
    // key is absent; the earlier ones it overrides, in file order. They live
    // in the handle read.
    const settings_parameter* parameter = nullptr;
    std::vector<const settings_parameter*> overridden;
    // The text that was converted: the first value, or a default of the key
    // table; null for booleans.
    const char* text = nullptr;
    uint32 facts = 0; // the bits above
    // For numbers, the 32-bit integer the text gave (the bound when out of
    // range), before any conversion to float.
    int64 integer = 0;
};

using SettingsReadings = std::vector<KeyReading>;

// Reads every key of kSettingKeys from handle into record, in the table's
// order, with get_driver_parameter and get_driver_boolean_parameter: a field
// whose value does not convert is left as it is. Unused keys are not read. A null handle reads as a
// file without any of the keys, so it sets every field to the value an
// absent key gives: the record's initial values. When readings is not null,
// it receives one KeyReading per key, in the same order, unused keys
// included (where they stand, and nothing converted); its pointers stay
// valid while handle is loaded. Allocates only for readings.
void ReadSettings(loaded_settings* handle, Spindrel& record, SettingsReadings* readings);

#endif // SPINDREL_SETTINGS_READING_H
