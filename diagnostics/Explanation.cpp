/*
 * Renders the settings in force as a text table or as one JSON object. AddOnExplained and
 * RecordExplained pack the inputs into an Explained, which ExplainTable or ExplainJson then walks:
 * first the readings whose key has a field, then, when there is a host record, the Linux keys. The
 * table also says where each value came from, through Provenance and LinuxProvenance; the JSON
 * carries values alone. An Explained made from a host record keeps a pointer to it, so that record
 * must outlive it.
 */
#include "diagnostics/Explanation.h"

#include "diagnostics/RecordText.h"
#include "text/SafeText.h"

#include <algorithm>
#include <string_view>

namespace {

std::string LineOf(const SettingsSource& source, const char* word)
{
    return "line " + std::to_string(source.PlaceOf(word).line);
}

// field is the value already rendered for the table, so the default case can show what the bare
// key turned into without working it out again.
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
    // The flags are independent and their notes add up. Each begins with a comma because the text
    // goes straight after the quoted value: kOctal with kOutOfRange gives ", octal (a leading 0),
    // beyond 32 bits: the bound " and the integer.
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

// The first reason that applies wins: a file not taken, then detection switched off for a key with
// a delta, then the reading's own source. KeyAbsent returns before parameter is used; the other
// three sources read it, and go on to the list of overridden lines.
std::string Provenance(const Explained& explained, const KeyReading& reading,
                       const std::string& field)
{
    const SettingsSource& source = explained.source;
    if (!explained.taken)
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

// The curve's gain at a few speeds, under its row.
std::string CurveRows(const WheelCurve& curve, size_t width)
{
    static const int kSpeeds[] = {5, 10, 20, 40, 60, 100};
    std::string speeds = "  notches a second", gains = "  gain";
    speeds.resize(width, ' ');
    gains.resize(width, ' ');
    for (const int speed : kSpeeds) {
        std::string one = std::to_string(speed), gain = GainText(curve.GainAt(speed));
        // A column is at least 6 wide and always leaves a space before the gain: a gain of 3
        // characters gets 3 spaces, one of 7 widens the column to 8. The speeds have at most 3
        // digits, so the unsigned subtractions below cannot wrap.
        const size_t column = std::max<size_t>(6, gain.size() + 1);
        speeds += std::string(column - one.size(), ' ') + one;
        gains += std::string(column - gain.size(), ' ') + gain;
    }
    return speeds + '\n' + gains + '\n';
}

// Needs explained.record, which the Absent case dereferences; ExplainTable calls it only when
// there is one.
std::string LinuxProvenance(const Explained& explained, const LinuxReading& reading)
{
    const SettingsSource& source = explained.source;
    const LinuxKey& key = *reading.key;
    if (!explained.taken)
        return "built-in default: the file is not used";
    const settings_parameter* parameter = reading.parameter;
    switch (reading.source) {
    case LinuxSource::Absent:
        // Keys are told apart by address, so reading.key must point into kLinuxKeys itself, not to
        // a copy. This test comes first because an absent horizontal speed follows the wheel speed
        // rather than a default of its own.
        if (&key == &kLinuxKeys[kHorizontalWheelSpeed])
            return std::string("as ") + kLinuxKeys[kWheelSpeed].name;
        return key.blocksOnly && !explained.record->inBlock
                   ? "built-in default: read only in a device block"
                   : "built-in default: key absent";
    case LinuxSource::NoValue:
        // Only a Boolean gets a value from the bare key; any other kind falls back to its default,
        // and the line is named as the reason.
        return key.kind == LinuxKeyKind::Boolean
                   ? LineOf(source, parameter->name) + ": no value; the key alone means true"
                   : "built-in default: " + LineOf(source, parameter->name) + " has no value";
    case LinuxSource::NotRead: {
        // A curve's fault names the point at fault.
        const int at = key.kind == LinuxKeyKind::Curve ? reading.curve.index : 0;
        return "built-in default: " + Quoted(parameter->values[at]) + " on " +
               LineOf(source, parameter->name) + " does not read";
    }
    case LinuxSource::Value:
        break;
    }
    // A curve's points are its values, each one.
    std::string values = parameter->values[0];
    // Other kinds show their first value only, even when the line holds more.
    for (int32 i = 1; key.kind == LinuxKeyKind::Curve && i < parameter->value_count; i++)
        values += std::string(" ") + parameter->values[i];
    return LineOf(source, parameter->name) + ": " + Quoted(values);
}

// The name column holds the longest name shown.
size_t NameWidth(const Explained& explained)
{
    // 18 is also the length of "  notches a second", the longer label in CurveRows, so resizing it
    // to this width never cuts it.
    size_t width = 18;
    if (explained.record != nullptr) {
        for (const LinuxKey& key : kLinuxKeys)
            width = std::max(width, std::string_view(key.name).size() + 2);
    }
    return width;
}

// The name is cut if it is longer than width, so width must cover it. A value over 28 characters
// is kept whole and pushes its provenance to the right.
std::string Row(const std::string& name, size_t width, std::string value,
                const std::string& provenance)
{
    std::string row = name;
    row.resize(width, ' ');
    if (value.size() < 28)
        value.resize(28, ' ');
    return row + value + ' ' + provenance + '\n';
}

} // namespace

// With no record, both renderers stop after the readings and detection never counts as off. The
// file counts as taken when the source has a handle.
Explained AddOnExplained(const SettingsSource& source, const Spindrel& filter,
                         const SettingsReadings& readings)
{
    return {source, source.Handle() != nullptr, filter, readings, false, nullptr};
}

Explained RecordExplained(const SettingsSource& source, const HostRecord& record)
{
    return {source,          source.Handle() != nullptr, record.filter,
            record.readings, record.detectionOff,        &record};
}

std::string ExplainTable(const Explained& explained)
{
    const size_t width = NameWidth(explained);
    std::string out;
    for (const KeyReading& reading : explained.readings) {
        if (!HasField(*reading.key))
            continue;
        // Rendered once, since Provenance may quote the same text for a key that has no value.
        const std::string value = FieldText(explained.filter, *reading.key);
        out += Row(reading.key->name, width, value, Provenance(explained, reading, value));
    }
    if (explained.record != nullptr) {
        const HostRecord& record = *explained.record;
        for (const LinuxKey& key : kLinuxKeys) {
            const LinuxValue value = key.of(record);
            // The reading is found by key.index, not by the loop's position, so each key's index
            // must match its slot in record.keys.
            out += Row(key.name, width, LinuxValueText(key, value),
                       LinuxProvenance(explained, record.keys[key.index]));
            // A curve that is off has no gain rows under it.
            if (key.kind == LinuxKeyKind::Curve && value.curve.IsOn())
                out += CurveRows(value.curve, width);
        }
    }
    return out;
}

std::string ExplainJson(const Explained& explained)
{
    std::string out = "{";
    const char* separator = "";
    for (const KeyReading& reading : explained.readings) {
        if (!HasField(*reading.key))
            continue;
        out += std::string(separator) + '"' + reading.key->name +
               "\": " + FieldJson(explained.filter, *reading.key);
        separator = ", ";
    }
    if (explained.record != nullptr) {
        // The comma is written every time, so this relies on at least one reading above having put
        // a member in the object.
        for (const LinuxKey& key : kLinuxKeys)
            out += std::string(", \"") + key.name +
                   "\": " + LinuxValueJson(key, key.of(*explained.record));
    }
    return out + "}\n";
}
