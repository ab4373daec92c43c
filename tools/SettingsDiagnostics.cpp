/*
 * Explains to the user what is wrong with a settings file or ignored in it. DiagnoseSettings takes
 * one of two paths: without a loaded tree it turns the load report into a single error, and with
 * one it runs checks that add warnings to a shared Collector, which sorts them by offset at the
 * end. The checks name a place by a pointer to a word of the tree, and the source turns it into an
 * offset, so the tree must stay loaded meanwhile. PrintDiagnostic later turns that offset into a
 * line, a column and a caret.
 */
#include "SettingsDiagnostics.h"

#include "KeyOrigins.h"
#include "Suggestion.h"

#include <ModifierNames.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <ostream>

namespace {

// Keys that get a message of their own in CheckTopLevel, where they would otherwise be called
// unknown.
const char* const kFirstWheelKeys[] = {"x1_up", "x1_down", "y1_up", "y1_down"};

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// An error about the file as a whole. With hasPlace false, PrintDiagnostic never looks at the
// offset, so the 0 is only a filler.
Diagnostic FileError(std::string message)
{
    return {Diagnostic::Error, false, 0, std::move(message)};
}

// Words the error for a file whose text does not parse. The status alone is not enough, because
// B_BAD_VALUE and B_ERROR each stand for two causes; the byte at the reported offset tells them
// apart. With B_ERROR, for example, a "{" there means a block left open, and the other wording is
// about a "}" that closes nothing.
Diagnostic TextError(const SettingsSource& source)
{
    const settings_report& report = source.Report();
    const char cause = source.ByteAt(report.offset);
    std::string message;
    switch (report.status) {
    case B_BAD_VALUE:
        if (cause == '"' || cause == '\'') {
            message = std::string("quote never closed: no closing ") + cause +
                      " before the end of the file; nothing in this file is used";
        } else {
            message = "backslash at the end of the file escapes nothing; nothing in this file "
                      "is used (remove it, or write \\\\ for a backslash)";
        }
        break;
    case B_ERROR:
        if (cause == '{') {
            message = "block never closed: the file ends before its \"}\"; nothing in this "
                      "file is used";
        } else {
            message = "\"}\" closes no block; nothing in this file is used (a \"{\" opens a "
                      "block only right after its parameter, on the same line or the next; "
                      "after a blank line, a comment or \" = \" it is a word of its own)";
        }
        break;
    case B_LINK_LIMIT:
        message = "blocks nested more than " + std::to_string(SETTINGS_MAX_DEPTH) +
                  " deep; nothing in this file is used";
        break;
    default:
        return FileError("out of memory while reading the file");
    }
    return {Diagnostic::Error, true, report.offset, message};
}

// Words the one error for a file that gave no tree. Only SETTINGS_BAD_TEXT goes on to TextError,
// which can attach a place; the other outcomes concern the file as a whole.
Diagnostic LoadError(const SettingsSource& source)
{
    const settings_report& report = source.Report();
    switch (report.outcome) {
    case SETTINGS_CANNOT_OPEN:
        return FileError(std::string("cannot open the file: ") +
                         std::strerror(report.error_number));
    case SETTINGS_NO_STATUS:
    case SETTINGS_SHORT_READ:
        // An error_number of 0 means there is no system error to quote, and the message then reads
        // "cannot read the file whole".
        return FileError(std::string("cannot read the file") +
                         (report.error_number != 0
                              ? ": " + std::string(std::strerror(report.error_number))
                              : std::string(" whole")));
    case SETTINGS_NOT_REGULAR:
        return FileError("not a regular file (a directory, FIFO or device); the add-on reads "
                         "only regular files");
    case SETTINGS_EMPTY:
        return FileError("the file is empty; the add-on uses its built-in settings");
    case SETTINGS_TOO_LARGE:
        return FileError("the file is larger than " + std::to_string(SETTINGS_MAX_FILE_SIZE) +
                         " bytes, the most the add-on reads; it uses its built-in settings");
    case SETTINGS_NO_MEMORY:
    case SETTINGS_NO_PATH:
        return FileError("out of memory while reading the file");
    case SETTINGS_BAD_TEXT:
        return TextError(source);
    case SETTINGS_LOADED:
        // This outcome names no cause, so it falls to the general message below.
        break;
    }
    return FileError("cannot load the file");
}

std::vector<std::string> KnownKeys()
{
    std::vector<std::string> keys;
    for (const SettingKey& key : kSettingKeys)
        keys.push_back(key.name);
    return keys;
}

std::vector<std::string> ModifierNames()
{
    std::vector<std::string> names;
    for (const ModifierName& modifier : kModifierNames)
        names.push_back(modifier.name);
    return names;
}

// Compares whole names, case included, so a key typed in the wrong case counts as unknown.
bool IsKnownKey(const char* name)
{
    return std::any_of(std::begin(kSettingKeys), std::end(kSettingKeys),
                       [name](const SettingKey& key) { return std::strcmp(key.name, name) == 0; });
}

bool IsFirstWheelKey(const char* name)
{
    return std::any_of(std::begin(kFirstWheelKeys), std::end(kFirstWheelKeys),
                       [name](const char* key) { return std::strcmp(key, name) == 0; });
}

// Leaves the message unchanged when Suggest returns an empty string.
std::string WithSuggestion(std::string message, const std::string& word,
                           const std::vector<std::string>& candidates)
{
    const std::string suggestion = Suggest(word, candidates);
    if (!suggestion.empty())
        message += "; did you mean " + suggestion + "?";
    return message;
}

// Gathers warnings in whatever order the checks find them. It keeps a reference to the source,
// which must outlive it, and the words passed in must belong to that source's tree, since their
// offsets are measured from the start of its text.
class Collector
{
  public:
    explicit Collector(const SettingsSource& source) : fSource(source) {}

    void Warn(const char* word, std::string message)
    {
        fFound.push_back({Diagnostic::Warning, true, fSource.OffsetOf(word), std::move(message)});
    }
    void WarnAt(size_t offset, std::string message)
    {
        fFound.push_back({Diagnostic::Warning, true, offset, std::move(message)});
    }
    size_t LineOf(const char* word) const
    {
        return fSource.LocationOf(fSource.OffsetOf(word)).line;
    }

    std::vector<Diagnostic> Sorted()
    {
        // The checks go backwards through the file or in table order, so the warnings need
        // sorting. A stable sort keeps those at the same offset in the order they were added.
        std::stable_sort(
            fFound.begin(), fFound.end(),
            [](const Diagnostic& a, const Diagnostic& b) { return a.offset < b.offset; });
        return fFound;
    }

  private:
    const SettingsSource& fSource;
    std::vector<Diagnostic> fFound;
};

// Needs a parameter with at least one value. The first chain gives at most one warning, about the
// first value, and the test for extra values stands apart from it: for a number key with the
// values "abc 5", one warning points at abc and another at 5.
void CheckValue(Collector& out, const KeyOrigin& origin)
{
    const SettingKey& key = *origin.key;
    const char* value = origin.parameter->values[0];
    const std::string name = key.name;
    if (origin.origin == Origin::NotConverted) {
        // A word that is not boolean gives false whatever the key's built-in default is, so
        // ifAbsent is quoted only for numbers.
        if (key.kind == SettingKind::Boolean) {
            out.Warn(value, Quoted(value) +
                                " is not a boolean word (yes/no, true/false, "
                                "on/off, enable/disable, 1/0); " +
                                name + " stays false");
        } else {
            out.Warn(value, Quoted(value) + " is not a number; " + name + " stays " + key.ifAbsent);
        }
    } else if (origin.outOfRange) {
        out.Warn(value, Quoted(value) + " does not fit in 32 bits; " + name +
                            " takes the nearest bound instead");
    } else if (origin.unknownModifier && *value != '\0') {
        // An empty value does not get here, as the condition also asks for a first character.
        out.Warn(value, WithSuggestion(Quoted(value) +
                                           " is not a modifier name (names are "
                                           "case-sensitive), so " +
                                           name + " is 0 and switched off",
                                       value, ModifierNames()));
    }
    if (origin.parameter->value_count > 1) {
        out.Warn(origin.parameter->values[1],
                 "extra values ignored: " + name + " takes only its first value");
    }
}

void CheckKnownKeys(Collector& out, loaded_settings* handle)
{
    for (const KeyOrigin& origin : FindKeyOrigins(handle)) {
        // A key the file leaves out calls for no warning, and everything below follows the
        // pointer.
        if (origin.parameter == nullptr)
            continue;
        // With NoValue there is no values[0] for CheckValue to read.
        if (origin.origin == Origin::Value || origin.origin == Origin::NotConverted)
            CheckValue(out, origin);
        // Tested apart from the value, so a key that has a block but no value is warned about too.
        // The warning points at the first name inside the block.
        if (origin.parameter->parameter_count > 0) {
            out.Warn(origin.parameter->parameters[0].name,
                     std::string("the block of ") + origin.key->name + " is never read");
        }
    }
}

// Sorts top-level names into keys of the table, first-wheel keys and unknown words. It runs from
// the last parameter to the first, so its warnings come out in reverse until Sorted puts them
// right.
void CheckTopLevel(Collector& out, const loaded_settings* handle)
{
    std::map<std::string, const settings_parameter*> later;
    for (int32 i = handle->parameter_count - 1; i >= 0; i--) {
        const settings_parameter& parameter = handle->parameters[i];
        const char* name = parameter.name;
        if (IsKnownKey(name)) {
            auto last = later.find(name);
            if (last != later.end()) {
                out.Warn(name, std::string(name) + " is given again on line " +
                                   std::to_string(out.LineOf(last->second->name)) +
                                   ", which counts; this one is ignored");
            }
            later[name] = &parameter;
        } else if (IsFirstWheelKey(name)) {
            out.Warn(name, std::string(name) +
                               " is accepted but has no effect: the first wheel's deltas are "
                               "not used");
        } else {
            // Suggestions come from the settings table alone, so a first-wheel key, which would
            // have no effect, is not offered.
            out.Warn(name, WithSuggestion("unknown key " + Quoted(name) + " is ignored", name,
                                          KnownKeys()));
        }
    }
}

// Looks for settings keys at every depth below a top-level parameter. Other names in a block pass
// without a word. The recursion ends where a parameter has no children, and the loader's limit on
// nesting bounds its depth.
void CheckBlocks(Collector& out, const settings_parameter* parameters, int32 count)
{
    for (int32 i = 0; i < count; i++) {
        const settings_parameter& child = parameters[i];
        if (IsKnownKey(child.name)) {
            out.Warn(child.name, std::string(child.name) +
                                     " inside a block is never read: only top-level keys count");
        }
        CheckBlocks(out, child.parameters, child.parameter_count);
    }
}

} // namespace

std::vector<Diagnostic> DiagnoseSettings(const SettingsSource& source)
{
    // The checks below follow the handle, so a missing tree has to be dealt with first.
    if (source.Handle() == nullptr)
        return {LoadError(source)};

    Collector out(source);
    loaded_settings* handle = source.MutableHandle();
    CheckTopLevel(out, handle);
    CheckKnownKeys(out, handle);
    // Starts one level down, because CheckBlocks takes each name it is given to be inside a block.
    for (int32 i = 0; i < handle->parameter_count; i++)
        CheckBlocks(out, handle->parameters[i].parameters, handle->parameters[i].parameter_count);
    // The text ends at a NUL, so no word of the tree can stand for it; it is looked for in the raw
    // bytes and reported by offset.
    const size_t nul = source.FirstNul();
    if (nul != std::string::npos)
        out.WarnAt(nul, "a NUL byte ends the text here; the rest of the file is ignored");
    return out.Sorted();
}

static void PrintPlace(const SettingsSource& source, size_t offset, std::ostream& out)
{
    const std::string line = source.LineAt(offset);
    // Columns count from 1, so column - 1 characters of padding go before the caret: for column 4
    // of "\tab=" that is a tab and two spaces. Padding also stops at the end of the line's text,
    // since LineAt leaves out the line end.
    const size_t column = source.LocationOf(offset).column;
    out << line << '\n';
    // Tabs stay tabs, so that the caret lines up however wide they show.
    for (size_t i = 0; i + 1 < column && i < line.size(); i++)
        out << (line[i] == '\t' ? '\t' : ' ');
    out << "^\n";
}

void PrintDiagnostic(const SettingsSource& source, const Diagnostic& diagnostic, std::ostream& out)
{
    out << source.Path();
    if (diagnostic.hasPlace) {
        const Location location = source.LocationOf(diagnostic.offset);
        out << ':' << location.line << ':' << location.column;
    }
    out << (diagnostic.severity == Diagnostic::Error ? ": error: " : ": warning: ")
        << diagnostic.message << '\n';
    if (diagnostic.hasPlace)
        PrintPlace(source, diagnostic.offset, out);
}
