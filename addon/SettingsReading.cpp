// Reading the settings file into the filter's settings record.
#include "addon/SettingsReading.h"

#include "addon/NumberText.h"
#include "addon/Spindrel.h"
#include "settings/settings_query.h"

#include <cstring>

namespace {

// What converting one key's text gave, besides the field it set.
struct Conversion
{
    const char* text = nullptr;
    // Stays true for kinds whose conversion cannot fail here; only the two number kinds change it.
    bool converted = true;
    uint32 facts = 0;
    int64 integer = 0;
};

uint32 FactBits(const NumberFacts& number)
{
    return (number.outOfRange ? kOutOfRange : 0) | (number.wrapped ? kWrapped : 0) |
           (number.octal ? kOctal : 0) | (number.hexadecimal ? kHexadecimal : 0);
}

// Sets the key's field from handle; a text that does not convert leaves the
// field as it is.
Conversion ReadKey(loaded_settings* handle, const SettingKey& key, Spindrel& record)
{
    // An unused key returns this untouched, with null text and no facts.
    Conversion conversion;
    if (key.kind == SettingKind::Unused)
        return conversion;
    // Booleans leave before the text query: their table entries hold null default texts, and the
    // boolean query picks a default itself.
    if (key.kind == SettingKind::Boolean) {
        record.*key.flag =
            get_driver_boolean_parameter(handle, key.name, kBooleanIfAbsent, kBooleanIfNoValue);
        return conversion;
    }
    const char* text = get_driver_parameter(handle, key.name, key.ifAbsent, key.ifNoValue);
    conversion.text = text;
    NumberFacts number;
    switch (key.kind) {
    case SettingKind::UnsignedNumber: {
        uint32 value = 0;
        conversion.converted = ConvertUnsigned32(text, &value, &number);
        // On failure the field keeps what it held, which is the absent default once the
        // constructor has set the initial values; integer is then reported as 0.
        if (conversion.converted)
            record.*key.word = value;
        conversion.integer = value;
        break;
    }
    case SettingKind::SignedNumber: {
        int32 value = 0;
        conversion.converted = ConvertSigned32(text, &value, &number);
        if (conversion.converted) {
            const float delta = static_cast<float>(value);
            record.*key.delta = delta;
            // A float holds 24 significant bits, so 16777217 is stored as 16777216 and the
            // comparison differs. The cast back goes to int64 because 2147483647 rounds up to
            // 2147483648, which no int32 can hold.
            if (static_cast<int64>(delta) != value)
                conversion.facts |= kInexactFloat;
        }
        conversion.integer = value;
        break;
    }
    case SettingKind::ModifierName:
        // Unlike a number that does not convert, an unknown name does overwrite the field, with 0.
        record.*key.word = record.StringToKey(text);
        if (record.*key.word == 0)
            conversion.facts |= kNotAModifier;
        break;
    // Both kinds returned above; they are listed so that the switch names every kind.
    case SettingKind::Boolean:
    case SettingKind::Unused:
        break;
    }
    conversion.facts |= FactBits(number);
    return conversion;
}

// Every top-level parameter named as the key, but the one that counts.
std::vector<const settings_parameter*> Overridden(const loaded_settings* handle,
                                                  const settings_parameter* counted)
{
    std::vector<const settings_parameter*> earlier;
    // The loop has no bound of its own: counted must point into this handle's parameters, or it
    // would run past the end.
    for (int32 i = 0; &handle->parameters[i] != counted; i++) {
        if (std::strcmp(handle->parameters[i].name, counted->name) == 0)
            earlier.push_back(&handle->parameters[i]);
    }
    return earlier;
}

ValueSource SourceOf(settings_found found)
{
    switch (found) {
    case SETTINGS_KEY_ABSENT:
        break;
    case SETTINGS_NO_VALUE:
        return ValueSource::NoValue;
    case SETTINGS_VALUE:
        return ValueSource::Value;
    }
    return ValueSource::KeyAbsent;
}

KeyReading Describe(const loaded_settings* handle, const SettingKey& key,
                    const Conversion& conversion)
{
    KeyReading reading;
    reading.key = &key;
    reading.text = conversion.text;
    reading.integer = conversion.integer;
    reading.source = SourceOf(find_settings_parameter(handle, key.name, &reading.parameter));
    // Leaving here also keeps Overridden from running without a parameter to stop at, or without a
    // handle.
    if (reading.parameter == nullptr)
        return reading; // the defaults convert as they stand: no fact to tell
    reading.overridden = Overridden(handle, reading.parameter);
    // Facts are told only about a value written in the file, never about a default.
    if (reading.source != ValueSource::Value || key.kind == SettingKind::Unused)
        return reading;
    const char* value = reading.parameter->values[0];
    reading.facts = conversion.facts | (*value == '\0' ? kEmptyValue : 0);
    bool converted = conversion.converted;
    // The boolean query answers just true or false, so a word it does not know is detected here
    // with a second look at the value.
    if (key.kind == SettingKind::Boolean && settings_boolean_word(value) < 0) {
        reading.facts |= kNotABoolean;
        converted = false;
    }
    // An unknown modifier name does not get here: its source stays Value and kNotAModifier tells
    // the story.
    if (!converted)
        reading.source = ValueSource::NotConverted;
    return reading;
}

} // namespace

void ReadSettings(loaded_settings* handle, Spindrel& record, SettingsReadings* readings)
{
    // Readings are appended without clearing the vector, so the caller passes an empty one to get
    // one entry per key.
    for (const SettingKey& key : kSettingKeys) {
        const Conversion conversion = ReadKey(handle, key, record);
        if (readings != nullptr)
            readings->push_back(Describe(handle, key, conversion));
    }
}
