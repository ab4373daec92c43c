#include "diagnostics/Explanation.h"

#include "diagnostics/RecordText.h"
#include "text/SafeText.h"

namespace {

std::string LineOf(const SettingsSource& source, const char* word)
{
    return "line " + std::to_string(source.PlaceOf(word).line);
}

std::string NoValueMeaning(const KeyReading& reading, const std::string& field)
{
    switch (reading.key->kind) {
    case SettingKind::Boolean:
        return "the key alone means true";
    case SettingKind::ModifierName:
        return "the key alone switches it off";
    default:
        return "the key alone reads as " + field;
    }
}

// What a value's facts mean for the field, briefly.
std::string FactNotes(const KeyReading& reading)
{
    const uint32 facts = reading.facts;
    std::string notes;
    if ((facts & kHexadecimal) != 0)
        notes += ", hexadecimal";
    if ((facts & kOctal) != 0)
        notes += ", octal (a leading 0)";
    if ((facts & kOutOfRange) != 0)
        notes += ", beyond 32 bits: the bound " + std::to_string(reading.integer);
    if ((facts & kWrapped) != 0)
        notes += ", negative: wrapped around";
    if ((facts & kInexactFloat) != 0)
        notes += ", no exact float: the nearest";
    if ((facts & kNotAModifier) != 0)
        notes += ", not a modifier name: off";
    return notes;
}

std::string Provenance(const Explained& explained, const KeyReading& reading,
                       const std::string& field)
{
    const SettingsSource& source = explained.file.Source();
    if (!explained.file.Taken())
        return "built-in default: the file is not used";
    if (explained.detectionOff && reading.key->delta != nullptr)
        return "on Linux: no second-wheel pattern in the file";
    const settings_parameter* parameter = reading.parameter;
    std::string text;
    switch (reading.source) {
    case ValueSource::KeyAbsent:
        return "built-in default: key absent";
    case ValueSource::NoValue:
        text = LineOf(source, parameter->name) + ": no value; " + NoValueMeaning(reading, field);
        break;
    case ValueSource::NotConverted:
        text = "built-in default: " + Quoted(parameter->values[0]) + " on " +
               LineOf(source, parameter->name) +
               (reading.key->kind == SettingKind::Boolean ? " is no boolean word"
                                                          : " does not convert");
        break;
    case ValueSource::Value:
        text = LineOf(source, parameter->name) + ": " + Quoted(parameter->values[0]) +
               FactNotes(reading);
        break;
    }
    if (!reading.overridden.empty()) {
        text += reading.overridden.size() == 1 ? "; overrides line " : "; overrides lines ";
        const char* separator = "";
        for (const settings_parameter* earlier : reading.overridden) {
            text += separator + std::to_string(source.PlaceOf(earlier->name).line);
            separator = ", ";
        }
    }
    return text;
}

} // namespace

std::string ExplainTable(const Explained& explained)
{
    std::string out;
    for (const KeyReading& reading : explained.file.Readings()) {
        if (!HasField(*reading.key))
            continue;
        std::string name = reading.key->name;
        name.resize(18, ' ');
        std::string value = FieldText(explained.file.Filter(), *reading.key);
        const std::string provenance = Provenance(explained, reading, value);
        if (value.size() < 28)
            value.resize(28, ' ');
        out += name + value + ' ' + provenance + '\n';
    }
    return out;
}

std::string ExplainJson(const LoadedFilter& file)
{
    std::string out = "{";
    const char* separator = "";
    for (const KeyReading& reading : file.Readings()) {
        if (!HasField(*reading.key))
            continue;
        out += std::string(separator) + '"' + reading.key->name +
               "\": " + FieldJson(file.Filter(), *reading.key);
        separator = ", ";
    }
    return out + "}\n";
}
