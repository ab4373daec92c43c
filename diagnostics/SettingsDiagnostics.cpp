/*
 * Decides what is said of a settings file, from one that was refused to one that loads with
 * oddities. DiagnoseSettings returns the single error of LoadError for a refused file; otherwise
 * it runs the name, reading and block checks over the tree and two searches over the raw bytes,
 * all into one Collector, and returns the findings in file order. A null host stands for the
 * add-on alone: it shortens the list of known keys and turns the Linux parts into one note.
 * LoadRefusal maps the load's outcome to a message, with TextError for text that does not parse.
 */
#include "diagnostics/SettingsDiagnostics.h"

#include "diagnostics/FileWords.h"
#include "diagnostics/KeyChecks.h"
#include "diagnostics/LinuxDiagnostics.h"
#include "text/SafeText.h"
#include "text/TextSlips.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

Diagnostic FileError(std::string message)
{
    // With no place, the 0 is a filler that FormatDiagnostic does not look at.
    return {Severity::Error, false, 0, std::move(message)};
}

std::string WithReason(const char* what, int error_number)
{
    // An error number of 0 means there is no system reason to give, so the text ends without one.
    return error_number != 0 ? std::string(what) + ": " + std::strerror(error_number)
                             : std::string(what);
}

// For a block never closed: the first word after its "{" that ends in
// "}", read as part of the word, as the format says; "" when none does.
std::string StuckBraceNote(const SettingsSource& source, size_t open)
{
    const std::string_view bytes = source.Bytes();
    // at has no value until the body sets it; the step then goes on from the end of that word. In
    // "{ speedup_factor 16}" the words are speedup_factor and "16}", and the second is told.
    for (size_t start = NextWord(bytes, open + 1), at; start < bytes.size();
         start = NextWord(bytes, at)) {
        at = WordEnd(bytes, start);
        const std::string_view word = bytes.substr(start, at - start);
        // A lone "}" is no stuck brace, and one after a backslash is escaped text.
        if (word.size() > 1 && word.back() == '}' && word[word.size() - 2] != '\\') {
            return "; " + Quoted(std::string(word)) + " on line " +
                   std::to_string(source.PlaceAt(start).line) +
                   " ends in a \"}\" that is part of the word: put a space before it";
        }
    }
    return "";
}

Diagnostic TextError(const SettingsSource& source)
{
    const settings_report& report = source.Report();
    std::string message;
    switch (report.cause) {
    case SETTINGS_UNCLOSED_QUOTE:
        // The offset is that of the opening quote, so the byte there tells which kind has to close
        // it.
        message = std::string("quote never closed: the file ends before its closing ") +
                  source.Bytes()[report.offset];
        break;
    case SETTINGS_TRAILING_BACKSLASH:
        message = "backslash at the end of the file escapes nothing (remove it, or write \\\\ "
                  "for a backslash)";
        break;
    case SETTINGS_UNCLOSED_BLOCK:
        message = "block never closed: the file ends before its \"}\"" +
                  StuckBraceNote(source, report.offset);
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

// A name only the Linux host reads at the top level: a device block's, or a
// Linux key's.
bool IsLinuxName(const char* name)
{
    return std::strcmp(name, kDeviceBlock) == 0 || FindLinuxKey(name) != nullptr;
}

void CheckNames(Collector& out, const loaded_settings* handle, bool host)
{
    const std::vector<std::string> known = KnownKeys(host);
    for (int32 i = 0; i < handle->parameter_count; i++) {
        const char* name = handle->parameters[i].name;
        // Linux names pass even without the host, as DiagnoseSettings then gives one note for all
        // of them; unused keys pass too, for CheckReadings to tell.
        if (FindSettingKey(name) == nullptr && !IsLinuxName(name))
            out.Warn(name, UnknownKey(name, i == 0, known));
    }
}

void CheckBlocks(Collector& out, const settings_parameter* parameters, int32 count)
{
    // Starts from a top-level parameter's children, so keys that count are not told, and calls
    // itself for the blocks further in.
    for (int32 i = 0; i < count; i++) {
        const settings_parameter& child = parameters[i];
        if (IsUsedKey(FindSettingKey(child.name))) {
            out.Warn(child.name, std::string(child.name) +
                                     " inside a block is never read: only top-level keys count");
        }
        CheckBlocks(out, child.parameters, child.parameter_count);
    }
}

// The first parameter only the Linux host reads, or null.
const settings_parameter* FirstLinuxParameter(const loaded_settings* handle)
{
    for (int32 i = 0; i < handle->parameter_count; i++) {
        if (IsLinuxName(handle->parameters[i].name))
            return &handle->parameters[i];
    }
    return nullptr;
}

} // namespace

const char* const kBuiltInInstead = "; the built-in settings run instead";
const char* const kWhatTheDaemonDoes =
    "; spindrel daemon would keep what it runs at a reload, and at a start run its last good copy "
    "(or the built-in settings without one)";
const char* const kRunningStay = "; the running settings stay";
const char* const kLastGoodInstead = "; the last good copy runs instead";

Diagnostic LoadRefusal(const SettingsSource& source)
{
    const settings_report& report = source.Report();
    switch (report.outcome) {
    case SETTINGS_CANNOT_OPEN:
        return FileError(WithReason("cannot open the file", report.error_number));
    case SETTINGS_NO_STATUS:
    case SETTINGS_SHORT_READ:
        // Without an error number the read ended early with no failure to name, hence the other
        // text.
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
    // These end in the general message at the bottom, so the function returns a diagnostic for any
    // outcome.
    case SETTINGS_NO_MEMORY: // a source throws std::bad_alloc instead
    case SETTINGS_NO_PATH:
    case SETTINGS_LOADED:
        break;
    case SETTINGS_BAD_TEXT:
        return TextError(source);
    }
    return FileError("cannot load the file");
}

Diagnostic LoadError(const SettingsSource& source, const char* closing)
{
    Diagnostic refusal = LoadRefusal(source);
    // The refusal says only what is wrong; closing says what runs instead, which depends on the
    // caller.
    refusal.message += closing;
    return refusal;
}

std::vector<std::string> KnownKeys(bool host)
{
    std::vector<std::string> keys;
    for (const SettingKey& key : kSettingKeys) {
        // Unused keys are left out, so a suggestion does not lead to a key without effect.
        if (HasField(key))
            keys.push_back(key.name);
    }
    if (host) {
        for (const LinuxKey& key : kLinuxKeys)
            keys.push_back(key.name);
        keys.push_back(kDeviceBlock);
    }
    return keys;
}

std::vector<Diagnostic> DiagnoseSettings(const LoadedFilter& file, const LinuxSettings* host)
{
    const SettingsSource& source = file.Source();
    // Has to come first: the checks below read the tree through the handle.
    if (!file.Taken())
        return {LoadError(source, host != nullptr ? kWhatTheDaemonDoes : kBuiltInInstead)};

    Collector out(source);
    const loaded_settings* handle = source.Handle();
    CheckNames(out, handle, host != nullptr);
    CheckReadings(out, file.Filter(), file.Readings(), Level::TopLevel);
    for (int32 i = 0; i < handle->parameter_count; i++) {
        const settings_parameter& parameter = handle->parameters[i];
        // Device blocks are passed over, since the keys in them are read by the Linux host;
        // CheckLinuxSettings checks those.
        if (std::strcmp(parameter.name, kDeviceBlock) != 0)
            CheckBlocks(out, parameter.parameters, parameter.parameter_count);
    }
    if (host != nullptr) {
        CheckLinuxSettings(out, *host);
    } else if (const settings_parameter* first = FirstLinuxParameter(handle)) {
        out.Add(Severity::Note, source.OffsetOf(first->name),
                std::string("the device blocks and the keys ") + LinuxKeyList() +
                    " are read by the Linux host only; the add-on ignores them");
    }
    const size_t nul = source.Bytes().find('\0');
    if (nul != std::string_view::npos)
        out.Add(Severity::Warning, nul,
                "a NUL byte ends the text here; the rest of the file is ignored");
    // Only the text before the NUL is searched. With no NUL, nul is npos and substr takes all of
    // it; the piece starts at 0, so the offset found fits the whole file.
    const size_t carriageReturn = FirstLoneCarriageReturn(source.Bytes().substr(0, nul));
    if (carriageReturn != std::string_view::npos)
        out.Add(Severity::Warning, carriageReturn, LoneCarriageReturnMessage());
    return out.Sorted();
}

std::string FormatDiagnostic(const SettingsSource& source, const Diagnostic& diagnostic,
                             const DiagnosticColours& colours)
{
    // An error about the file as a whole has no line to show, so the place is passed as null.
    if (!diagnostic.hasPlace)
        return FormatDiagnostic(source.Name(), nullptr, diagnostic.severity, diagnostic.message,
                                colours);
    const Place place = source.PlaceAt(diagnostic.offset);
    return FormatDiagnostic(source.Name(), &place, diagnostic.severity, diagnostic.message,
                            colours);
}
