// What the command tells a user about a settings file: why the add-on refuses
// it, or what in it the add-on ignores or reads otherwise than the user
// probably meant. Every fact about a key comes from the add-on's own reading.
#ifndef SPINDREL_SETTINGS_DIAGNOSTICS_H
#define SPINDREL_SETTINGS_DIAGNOSTICS_H

#include "hosting/LoadedFilter.h"
#include "linuxsettings/LinuxSettings.h"
#include "text/DiagnosticFormat.h"

#include <string>
#include <vector>

struct Diagnostic
{
    Severity severity;
    bool hasPlace; // false for a file that cannot be read at all
    size_t offset; // where the cause stands in the file, when hasPlace
    std::string message;
};

// Why the add-on does not take the file (call only then): one error, since
// loading stops at the first cause.
Diagnostic LoadRefusal(const SettingsSource& source);

// What runs when a file is refused, as the refusal's closing words say it:
// for the add-on and the verbs that host the filter, for spindrel daemon
// as check and explain tell it, and for the daemon itself at a reload and
// at a start with a last good copy.
extern const char* const kBuiltInInstead;    // "; the built-in settings run instead"
extern const char* const kWhatTheDaemonDoes; // "; spindrel daemon would keep ..."
extern const char* const kRunningStay;       // "; the running settings stay"
extern const char* const kLastGoodInstead;   // "; the last good copy runs instead"

// LoadRefusal, ended with closing, one of the words above: the only word a
// verb says of the refusal.
Diagnostic LoadError(const SettingsSource& source, const char* closing);

// LoadError when the file is not taken, closed with what the reader runs
// (kWhatTheDaemonDoes for the Linux host, else kBuiltInInstead); otherwise
// a warning for each thing the reader ignores or reads otherwise than
// written, in file order. The reader is the Linux host, whose reading of the
// file host is, or the add-on when host is null: then a note tells, once,
// that the device blocks and the Linux host's keys are its alone.
std::vector<Diagnostic> DiagnoseSettings(const LoadedFilter& file, const LinuxSettings* host);

// The keys the reader reads, for suggestions: the add-on's used keys, and
// the Linux host's and "device" when host is set.
std::vector<std::string> KnownKeys(bool host);

// The diagnostic as DiagnosticFormat.h writes it, at its place in the file.
std::string FormatDiagnostic(const SettingsSource& source, const Diagnostic& diagnostic,
                             const DiagnosticColours& colours = {});

#endif // SPINDREL_SETTINGS_DIAGNOSTICS_H
