// Diagnostics in the form compilers use:
//
//     FILE:LINE:COL: error: MESSAGE
//     the line of the file
//                ^
//
// Lines count from 1, and so do columns, in bytes; on screen the caret stands
// under the byte whatever characters come before it.
#ifndef SPINDREL_DIAGNOSTIC_FORMAT_H
#define SPINDREL_DIAGNOSTIC_FORMAT_H

#include "text/Place.h"

#include <string>
#include <string_view>

enum class Severity
{
    Error,
    Warning,
    Note
};

// Escape sequences that colour a diagnostic; all empty for none.
struct DiagnosticColours
{
    const char* locus = "";
    const char* error = "";
    const char* warning = "";
    const char* note = "";
    const char* caret = "";
    const char* reset = "";
};

// The colours GCC uses: bold places, red errors, magenta warnings, cyan
// notes, a green caret.
DiagnosticColours GccColours();

// The diagnostic, ending in a line feed; without a place, "FILE: error:
// MESSAGE" alone. The file's name and line are shown safely (SafeText.h);
// the message is the caller's to make safe.
std::string FormatDiagnostic(std::string_view file, const Place* place, Severity severity,
                             const std::string& message, const DiagnosticColours& colours);

#endif // SPINDREL_DIAGNOSTIC_FORMAT_H
