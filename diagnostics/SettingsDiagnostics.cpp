#include "diagnostics/SettingsDiagnostics.h"

#include "diagnostics/RecordText.h"
#include "settings/settings_query.h"
#include "text/SafeText.h"
#include "text/Suggestion.h"
#include "text/TextSlips.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// What runs when the file is refused: said once, at the refusal.
const char kBuiltInInstead[] = "; the built-in settings run instead";

Diagnostic FileError(std::string message)
{
    return {Severity::Error, false, 0, std::move(message)};
}

std::string WithReason(const char* what, int error_number)
{
    return error_number != 0 ? std::string(what) + ": " + std::strerror(error_number)
                             : std::string(what);
}

Diagnostic TextError(const SettingsSource& source)
{
    const settings_report& report = source.Report();
    std::string message;
    switch (report.cause) {
    case SETTINGS_UNCLOSED_QUOTE:
        message = std::string("quote never closed: the file ends before its closing ") +
                  source.Bytes()[report.offset];
        break;
    case SETTINGS_TRAILING_BACKSLASH:
        message = "backslash at the end of the file escapes nothing (remove it, or write \\\\ "
                  "for a backslash)";
        break;
    case SETTINGS_UNCLOSED_BLOCK:
        message = "block never closed: the file ends before its \"}\"";
        break;
    case SETTINGS_UNMATCHED_CLOSE:
        message = "\"}\" closes no block (a \"{\" opens a block only right after its parameter, "
                  "on the same line or the next; after a blank line, a comment or \" = \" it is a "
                  "word of its own)";
        break;
    case SETTINGS_TOO_DEEP:
        message = "blocks nested more than " + std::to_string(SETTINGS_MAX_DEPTH) + " deep";
        break;
    case SETTINGS_NO_CAUSE:
        return FileError("the file does not parse");
    }
    return {Severity::Error, true, report.offset, message};
}

bool IsUsedKey(const SettingKey* key)
{
    return key != nullptr && HasField(*key);
}

std::vector<std::string> UsedKeys()
{
    std::vector<std::string> keys;
    for (const SettingKey& key : kSettingKeys) {
        if (HasField(key))
            keys.push_back(key.name);
    }
    return keys;
}

// "true/false, yes/no, ..., 1/0", from the library's own pairs.
std::string BooleanWords()
{
    std::string words;
    for (size_t i = 0; settings_true_words[i] != nullptr; i++) {
        words += std::string(i == 0 ? "" : ", ") + settings_true_words[i] + '/' +
                 settings_false_words[i];
    }
    return words;
}

// The digits of a number as decimal reads them: the text without the
// leading zeros that made it octal.
std::string AsDecimal(const char* text)
{
    std::string digits = text;
    const size_t start = digits.find_first_not_of(" \t\n\v\f\r+-");
    const size_t first = digits.find_first_not_of('0', start);
    digits.erase(start, (first == std::string::npos ? digits.size() - 1 : first) - start);
    return digits;
}

class Collector
{
  public:
    explicit Collector(const LoadedFilter& file) : fFile(file) {}

    void Warn(const char* word, std::string message)
    {
        WarnAt(fFile.Source().OffsetOf(word), std::move(message));
    }
    void WarnAt(size_t offset, std::string message)
    {
        fFound.push_back({Severity::Warning, true, offset, std::move(message)});
    }
    size_t LineOf(const char* word) const { return fFile.Source().PlaceOf(word).line; }
    std::string Field(const SettingKey& key) const { return FieldText(fFile.Filter(), key); }

    std::vector<Diagnostic> Sorted()
    {
        std::stable_sort(
            fFound.begin(), fFound.end(),
            [](const Diagnostic& a, const Diagnostic& b) { return a.offset < b.offset; });
        return fFound;
    }

  private:
    const LoadedFilter& fFile;
    std::vector<Diagnostic> fFound;
};

std::string NotConverted(const KeyReading& reading, const std::string& stays)
{
    const std::string name = reading.key->name;
    const char* value = reading.parameter->values[0];
    if (reading.key->kind == SettingKind::Boolean) {
        return Quoted(value) + " is not a boolean word (" + BooleanWords() + "); " + name +
               " stays " + stays + WordNotes(value);
    }
    if ((reading.facts & kOctal) != 0) {
        return Quoted(value) +
               " is not a number: a leading 0 makes it octal, which has only the digits 0 to 7; " +
               name + " stays " + stays;
    }
    return Quoted(value) + " is not a number; " + name + " stays " + stays + WordNotes(value);
}

// What the add-on makes of a value that converted, when it is not what the
// text seems to say; empty when it is.
std::string Surprise(const KeyReading& reading, const std::string& field)
{
    const std::string name = reading.key->name;
    const char* value = reading.parameter->values[0];
    const std::string integer = std::to_string(reading.integer);
    const uint32 facts = reading.facts;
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
    if ((facts & kInexactFloat) != 0) {
        return Quoted(value) + " has no exact float value: " + name + " is " + field +
               ", so a delta of " + integer + " does not match it";
    }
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

void CheckValue(Collector& out, const KeyReading& reading)
{
    const settings_parameter& parameter = *reading.parameter;
    const char* value = parameter.values[0];
    const std::string field = out.Field(*reading.key);
    const std::string message = reading.source == ValueSource::NotConverted
                                    ? NotConverted(reading, field)
                                    : Surprise(reading, field);
    if (!message.empty())
        out.Warn(value, message);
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

void CheckReadings(Collector& out, const SettingsReadings& readings)
{
    for (const KeyReading& reading : readings) {
        if (reading.parameter == nullptr)
            continue;
        if (!HasField(*reading.key)) {
            CheckUnused(out, reading);
            continue;
        }
        const std::string name = reading.key->name;
        for (const settings_parameter* earlier : reading.overridden) {
            out.Warn(earlier->name, name + " is given again on line " +
                                        std::to_string(out.LineOf(reading.parameter->name)) +
                                        ", which counts; this one is ignored");
        }
        if (reading.source == ValueSource::Value || reading.source == ValueSource::NotConverted)
            CheckValue(out, reading);
        if (reading.parameter->parameter_count > 0) {
            out.Warn(reading.parameter->parameters[0].name,
                     "the block of " + name + " is never read");
        }
    }
}

std::string UnknownKey(const char* name, bool first)
{
    if (first && StartsWithByteOrderMark(name))
        return ByteOrderMarkMessage("key", Quoted(name) + " is unknown and ignored");
    const std::string_view written = name;
    std::string message = "unknown key " + Quoted(name) + " is ignored";
    if (written.size() > 1 && written.back() == ':') {
        message += ": the colon is part of the key, as the file is not YAML: a key and its "
                   "values are separated by spaces";
    }
    return WithSuggestion(message + WordNotes(name), Suggest(name, UsedKeys()));
}

void CheckNames(Collector& out, const loaded_settings* handle)
{
    for (int32 i = 0; i < handle->parameter_count; i++) {
        const char* name = handle->parameters[i].name;
        if (FindSettingKey(name) == nullptr)
            out.Warn(name, UnknownKey(name, i == 0));
    }
}

void CheckBlocks(Collector& out, const settings_parameter* parameters, int32 count)
{
    for (int32 i = 0; i < count; i++) {
        const settings_parameter& child = parameters[i];
        if (IsUsedKey(FindSettingKey(child.name))) {
            out.Warn(child.name, std::string(child.name) +
                                     " inside a block is never read: only top-level keys count");
        }
        CheckBlocks(out, child.parameters, child.parameter_count);
    }
}

} // namespace

Diagnostic LoadRefusal(const SettingsSource& source)
{
    const settings_report& report = source.Report();
    switch (report.outcome) {
    case SETTINGS_CANNOT_OPEN:
        return FileError(WithReason("cannot open the file", report.error_number));
    case SETTINGS_NO_STATUS:
    case SETTINGS_SHORT_READ:
        return FileError(report.error_number != 0
                             ? WithReason("cannot read the file", report.error_number)
                             : "cannot read the file whole: it changed while being read");
    case SETTINGS_NOT_REGULAR:
        return FileError("not a regular file (a directory, FIFO or device); the add-on reads "
                         "only regular files");
    case SETTINGS_EMPTY:
        return FileError("the file is empty");
    case SETTINGS_TOO_LARGE:
        return FileError("the file is larger than " + std::to_string(SETTINGS_MAX_FILE_SIZE) +
                         " bytes, the most the add-on reads");
    case SETTINGS_NO_MEMORY: // a source throws std::bad_alloc instead
    case SETTINGS_NO_PATH:
    case SETTINGS_LOADED:
        break;
    case SETTINGS_BAD_TEXT:
        return TextError(source);
    }
    return FileError("cannot load the file");
}

Diagnostic LoadError(const SettingsSource& source)
{
    Diagnostic refusal = LoadRefusal(source);
    refusal.message += kBuiltInInstead;
    return refusal;
}

std::vector<Diagnostic> DiagnoseSettings(const LoadedFilter& file)
{
    const SettingsSource& source = file.Source();
    if (!file.Taken())
        return {LoadError(source)};

    Collector out(file);
    const loaded_settings* handle = source.Handle();
    CheckNames(out, handle);
    CheckReadings(out, file.Readings());
    for (int32 i = 0; i < handle->parameter_count; i++)
        CheckBlocks(out, handle->parameters[i].parameters, handle->parameters[i].parameter_count);
    const size_t nul = source.Bytes().find('\0');
    if (nul != std::string_view::npos)
        out.WarnAt(nul, "a NUL byte ends the text here; the rest of the file is ignored");
    const size_t carriageReturn = FirstLoneCarriageReturn(source.Bytes().substr(0, nul));
    if (carriageReturn != std::string_view::npos)
        out.WarnAt(carriageReturn, LoneCarriageReturnMessage());
    return out.Sorted();
}

std::string FormatDiagnostic(const SettingsSource& source, const Diagnostic& diagnostic,
                             const DiagnosticColours& colours)
{
    if (!diagnostic.hasPlace)
        return FormatDiagnostic(source.Name(), nullptr, diagnostic.severity, diagnostic.message,
                                colours);
    const Place place = source.PlaceAt(diagnostic.offset);
    return FormatDiagnostic(source.Name(), &place, diagnostic.severity, diagnostic.message,
                            colours);
}
