// What the verbs say about the settings file they read. Those that host the
// filter (replay, evdev) report a file that cannot be used and run on, with
// the built-in settings, as the add-on would.
#ifndef SPINDREL_HOST_SETTINGS_H
#define SPINDREL_HOST_SETTINGS_H

#include "command/Console.h"
#include "command/SettingsPath.h"
#include "hosting/LoadedFilter.h"
#include "linuxsettings/LinuxSettings.h"

// Whether the file is the default one, read because none was named, and
// simply not there.
bool IsMissingDefault(const LoadedFilter& file, const SettingsChoice& choice);

// Reports on standard error why the add-on does not take the file, unless
// the file is the default one and simply not there. True when nothing was
// reported.
bool ReportUnusedSettings(Console& console, const LoadedFilter& file, const SettingsChoice& choice);

// Writes what check says of the file on standard error, as the Linux host
// reads it (host) or, when host is null, as the add-on does; each
// diagnostic in its form, the warnings left out when errorsOnly is set.
// Returns the number of warnings.
size_t ReportDiagnostics(Console& console, const LoadedFilter& file, const LinuxSettings* host,
                         bool errorsOnly);

// When the default file was read because none was named and it is not
// there, says so on standard error, and how to name one.
void NoteMissingDefault(Console& console, const LoadedFilter& file, const SettingsChoice& choice);

#endif // SPINDREL_HOST_SETTINGS_H
