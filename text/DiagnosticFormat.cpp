/*
 * Builds one diagnostic as text: a heading and, given a place, the source line with a caret
 * beneath it. Colours are strings spliced around the parts, so empty ones give plain text by the
 * same path.
 */
#include "text/DiagnosticFormat.h"

#include "text/SafeText.h"

DiagnosticColours GccColours()
{
    return {"\033[1m", "\033[1;31m", "\033[1;35m", "\033[1;36m", "\033[1;32m", "\033[0m"};
}

static std::string Label(Severity severity, const DiagnosticColours& colours)
{
    switch (severity) {
    case Severity::Error:
        return std::string(colours.error) + "error:" + colours.reset;
    case Severity::Warning:
        return std::string(colours.warning) + "warning:" + colours.reset;
    case Severity::Note:
        break;
    }
    return std::string(colours.note) + "note:" + colours.reset;
}

std::string FormatDiagnostic(std::string_view file, const Place* place, Severity severity,
                             const std::string& message, const DiagnosticColours& colours)
{
    std::string out = colours.locus + Printable(file);
    if (place != nullptr)
        out += ':' + std::to_string(place->line) + ':' + std::to_string(place->column);
    out += std::string(":") + colours.reset + ' ' + Label(severity, colours) + ' ' + message + '\n';
    if (place != nullptr) {
        // Columns count from 1, ShowLine's offsets from 0: column 5 becomes offset 4, four spaces
        // of indent after plain letters.
        const ShownLine line = ShowLine(place->text, place->column - 1);
        out += line.text + '\n' + line.caretIndent + colours.caret + '^' + colours.reset + '\n';
    }
    return out;
}
