/*
 * Turns the readings of the add-on's keys into warnings, each placed at the word it speaks of.
 * CheckReadings goes through the readings and, for a key the file gives, looks at repeats, the
 * value, extra values and a block under it; the text comes from NotConverted when the value was
 * refused and from Surprise when it was taken. Findings gather in the Collector in whatever order
 * the checks run, and Sorted puts them in file order at the end. The remaining functions are
 * wording that the other checks use too.
 */
#include "diagnostics/KeyChecks.h"

#include "diagnostics/RecordText.h"
#include "settings/settings_query.h"
#include "text/SafeText.h"
#include "text/Suggestion.h"
#include "text/TextSlips.h"

#include <algorithm>

namespace {

// The digits of a number as decimal reads them: the text without the
// leading zeros that made it octal.
std::string AsDecimal(const char* text)
{
    std::string digits = text;
    const size_t start = digits.find_first_not_of(" \t\n\v\f\r+-");
    const size_t first = digits.find_first_not_of('0', start);
    // Only the zeros between the sign and the first other digit go: "-010" gives start 1 and first
    // 2, so "-10". When zeros are all there is, the last one is kept: "00" becomes "0".
    digits.erase(start, (first == std::string::npos ? digits.size() - 1 : first) - start);
    return digits;
}

std::string NotConverted(const KeyReading& reading, Level level, const std::string& stays)
{
    const char* name = reading.key->name;
    const char* value = reading.parameter->values[0];
    if (reading.key->kind == SettingKind::Boolean) {
        return Quoted(value) + " is not a boolean word (" + BooleanWords() + ")" +
               StaysText(level, name, stays) + WordNotes(value);
    }
    if ((reading.facts & kOctal) != 0) {
        return Quoted(value) +
               " is not a number: a leading 0 makes it octal, which has only the digits 0 to 7" +
               StaysText(level, name, stays);
    }
    return Quoted(value) + " is not a number" + StaysText(level, name, stays) + WordNotes(value);
}

// What the add-on makes of a value that converted, when it is not what the
// text seems to say; empty when it is.
std::string Surprise(const KeyReading& reading, const std::string& field)
{
    const std::string name = reading.key->name;
    const char* value = reading.parameter->values[0];
    const std::string integer = std::to_string(reading.integer);
    const uint32 facts = reading.facts;
    // The first fact that fits gives the whole message, so the order counts: a bound such as
    // 2147483647 has no exact float either, and this branch says both in one sentence.
    if ((facts & kOutOfRange) != 0) {
        const char* range = reading.key->kind == SettingKind::SignedNumber
                                ? " is outside the signed 32-bit range (-2147483648 to "
                                  "2147483647): "
                                : " does not fit in 32 bits: ";
        std::string message =
            Quoted(value) + range + name + " takes the bound " + integer + " instead";
        if ((facts & kInexactFloat) != 0)
            message += ", held as the float " + field;
        return message;
    }
    if ((facts & kWrapped) != 0) {
        return Quoted(value) + " is negative, and " + name + " has no sign: it wraps around to " +
               field;
    }
    if ((facts & kOctal) != 0) {
        return Quoted(value) + " reads as octal because of its leading 0: " + name + " is " +
               field + ", not " + AsDecimal(value);
    }
    // A float holds 24 significant bits, so 16777217 is held as 16777216: the field runs the
    // second number, and the message names a delta of the first as the one that does not match.
    if ((facts & kInexactFloat) != 0) {
        return Quoted(value) + " has no exact float value: " + name + " is " + field +
               ", so a delta of " + integer + " does not match it";
    }
    // An empty modifier name gets no message at all: it is passed over here, and again by the kind
    // test below.
    if ((facts & kNotAModifier) != 0 && *value != '\0') {
        return WithSuggestion(Quoted(value) +
                                  " is not a modifier name (names are case-sensitive), so " + name +
                                  " is 0 and switched off" + WordNotes(value),
                              SuggestModifierName(value));
    }
    if ((facts & kEmptyValue) != 0 && reading.key->kind != SettingKind::ModifierName)
        return name + " has an empty value, which reads as " + field;
    return std::string();
}

void CheckValue(Collector& out, const Spindrel& record, const KeyReading& reading, Level level)
{
    const settings_parameter& parameter = *reading.parameter;
    const char* value = parameter.values[0];
    const std::string field = FieldText(record, *reading.key);
    // level matters only to a refused value, which leaves the field to something else; a
    // surprising one has set the field itself.
    const std::string message = reading.source == ValueSource::NotConverted
                                    ? NotConverted(reading, level, field)
                                    : Surprise(reading, field);
    if (!message.empty())
        out.Warn(value, message);
    // One warning, at the second value, stands for however many follow.
    if (parameter.value_count > 1) {
        out.Warn(parameter.values[1], std::string("extra values ignored: ") + reading.key->name +
                                          " takes only its first value");
    }
}

// Every time an unused key is given.
void CheckUnused(Collector& out, const KeyReading& reading)
{
    std::vector<const settings_parameter*> given = reading.overridden;
    given.push_back(reading.parameter);
    for (const settings_parameter* parameter : given) {
        out.Warn(parameter->name,
                 std::string(parameter->name) +
                     " is accepted but has no effect: the first wheel's deltas are not used");
    }
}

} // namespace

std::vector<Diagnostic> Collector::Sorted()
{
    // Stable, so that findings at one offset stay in the order the checks added them.
    std::stable_sort(fFound.begin(), fFound.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.offset < b.offset; });
    return fFound;
}

std::string BooleanWords()
{
    std::string words;
    // The null that ends the true words ends the loop, so the false words must match them pair by
    // pair.
    for (size_t i = 0; settings_true_words[i] != nullptr; i++) {
        words += std::string(i == 0 ? "" : ", ") + settings_true_words[i] + '/' +
                 settings_false_words[i];
    }
    return words;
}

void CheckGivenAgain(Collector& out, const settings_parameter& counted,
                     const std::vector<const settings_parameter*>& earlier)
{
    for (const settings_parameter* one : earlier) {
        out.Warn(one->name, std::string(counted.name) + " is given again on line " +
                                std::to_string(out.LineOf(counted.name)) +
                                ", which counts; this one is ignored");
    }
}

std::string StaysText(Level level, const char* name, const std::string& value)
{
    if (level == Level::Block)
        return std::string("; the block leaves ") + name + " to the top level: " + value;
    return std::string("; ") + name + " stays " + value;
}

void CheckReadings(Collector& out, const Spindrel& record, const SettingsReadings& readings,
                   Level level)
{
    for (const KeyReading& reading : readings) {
        if (reading.parameter == nullptr)
            continue;
        // Settled first, since an unused key has no field and FieldText takes only keys that have
        // one.
        if (!HasField(*reading.key)) {
            CheckUnused(out, reading);
            continue;
        }
        CheckGivenAgain(out, *reading.parameter, reading.overridden);
        // CheckValue reads values[0], so no reading without a value may reach it.
        if (reading.source == ValueSource::Value || reading.source == ValueSource::NotConverted)
            CheckValue(out, record, reading, level);
        if (reading.parameter->parameter_count > 0) {
            out.Warn(reading.parameter->parameters[0].name,
                     "the block of " + std::string(reading.key->name) + " is never read");
        }
    }
}

std::string UnknownKey(const char* name, bool first, const std::vector<std::string>& known,
                       const char* where)
{
    // Only the file's first word can carry the mark, and its message replaces the rest: no
    // suggestion follows.
    if (first && StartsWithByteOrderMark(name))
        return ByteOrderMarkMessage("key", Quoted(name) + " is unknown and ignored");
    const std::string_view written = name;
    std::string message = "unknown key " + Quoted(name) + " is ignored" + where;
    // The size test keeps a key that is a lone ":" from being told about a colon after its name.
    if (written.size() > 1 && written.back() == ':') {
        message += ": the colon is part of the key, as the file is not YAML: a key and its "
                   "values are separated by spaces";
    }
    return WithSuggestion(message + WordNotes(name), Suggest(name, known));
}
