/*
 * Turns the outcome of loading a settings file into messages on the console. IsMissingDefault
 * draws the line the others rely on: a default file that does not exist is no fault, while a named
 * file that does not exist is one.
 */
#include "command/HostSettings.h"

#include "diagnostics/SettingsDiagnostics.h"

#include <cerrno>

bool IsMissingDefault(const LoadedFilter& file, const SettingsChoice& choice)
{
    const settings_report& report = file.Source().Report();
    // Only ENOENT counts as not there. A default file that exists but cannot be opened, for want
    // of permission for instance, is still reported.
    return !choice.named && report.outcome == SETTINGS_CANNOT_OPEN && report.error_number == ENOENT;
}

bool ReportUnusedSettings(Console& console, const LoadedFilter& file, const SettingsChoice& choice)
{
    const SettingsSource& source = file.Source();
    if (file.Taken() || IsMissingDefault(file, choice))
        return true;
    console.Err(FormatDiagnostic(source, LoadError(source, kBuiltInInstead), console.Colours()));
    return false;
}

size_t ReportDiagnostics(Console& console, const LoadedFilter& file, const LinuxSettings* host,
                         bool errorsOnly)
{
    size_t warnings = 0;
    for (const Diagnostic& diagnostic : DiagnoseSettings(file, host)) {
        // Counted before the filter below, so the result includes the warnings that errorsOnly
        // keeps from being written.
        warnings += diagnostic.severity == Severity::Warning;
        if (diagnostic.severity != Severity::Error && errorsOnly)
            continue;
        console.Err(FormatDiagnostic(file.Source(), diagnostic, console.Colours()));
    }
    return warnings;
}

void NoteMissingDefault(Console& console, const LoadedFilter& file, const SettingsChoice& choice)
{
    if (IsMissingDefault(file, choice)) {
        console.Err(
            FormatDiagnostic(file.Source().Name(), nullptr, Severity::Note,
                             std::string("no settings file was named, and ") + kSettingsVariable +
                                 (choice.variableEmpty ? " is set but empty" : " is not set") +
                                 ": this is the default one",
                             console.Colours()));
    }
}
