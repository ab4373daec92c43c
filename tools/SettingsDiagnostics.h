// What `spindrel check` tells a user about a settings file: why the add-on
// refuses it, or what in it the add-on silently ignores or falls back on.
#ifndef SPINDREL_SETTINGS_DIAGNOSTICS_H
#define SPINDREL_SETTINGS_DIAGNOSTICS_H

#include "SettingsSource.h"

#include <iosfwd>
#include <string>
#include <vector>

struct Diagnostic
{
    enum Severity
    {
        Error,
        Warning
    } severity;
    bool hasPlace; // false for a file that cannot be read at all
    size_t offset; // where the cause stands in the file, when hasPlace
    std::string message;
};

// An error when the add-on will not take the file (one, since loading stops
// at the first cause), otherwise a warning for each thing it ignores, in the
// order they stand in the file.
std::vector<Diagnostic> DiagnoseSettings(const SettingsSource& source);

// Writes "FILE:LINE:COL: error: MESSAGE" (or warning), then the line and a
// caret under the place; "FILE: error: MESSAGE" for a diagnostic without one.
void PrintDiagnostic(const SettingsSource& source, const Diagnostic& diagnostic, std::ostream& out);

#endif // SPINDREL_SETTINGS_DIAGNOSTICS_H
