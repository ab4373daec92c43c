#include "HostSettings.h"

#include <cerrno>

bool ReportUnusedSettings(Console& console, const SettingsFile& file, const SettingsChoice& choice)
{
    const SettingsSource& source = file.Source();
    const settings_report& report = source.Report();
    if (file.Taken())
        return true;
    if (!choice.named && report.outcome == SETTINGS_CANNOT_OPEN && report.error_number == ENOENT)
        return true;
    console.Err(FormatDiagnostic(source, LoadError(source), console.Colours()));
    console.Err(FormatDiagnostic(source.Name(), nullptr, Severity::Note,
                                 "the filter runs with its built-in settings", console.Colours()));
    return false;
}
