// Standard output and standard error as every verb uses them: results on
// standard output, whatever went wrong on standard error in one style,
//
//     spindrel: VERB: what: the system's reason
//
// and no write error left unreported.
#ifndef SPINDREL_CONSOLE_H
#define SPINDREL_CONSOLE_H

#include "text/DiagnosticFormat.h"

#include <string>
#include <string_view>

// When diagnostics are coloured: --color=auto|always|never.
enum class ColourChoice
{
    Auto, // on a terminal, unless NO_COLOR is set or TERM is dumb
    Always,
    Never
};

// Reads a --color value; false for an unknown one.
bool ParseColourChoice(std::string_view text, ColourChoice* choice);

class Console
{
  public:
    // verb is "" for the command itself.
    explicit Console(std::string verb, ColourChoice colour = ColourChoice::Auto);

    // Writes to standard output.
    void Out(std::string_view text);
    // Writes to standard error as it is: a diagnostic, a trace.
    void Err(std::string_view text);
    // "spindrel: VERB: what" on standard error, then ": " and the reason
    // for errorNumber when it is not 0.
    void Error(const std::string& what, int errorNumber = 0);

    // The colours of diagnostics on standard error: none unless chosen.
    const DiagnosticColours& Colours() const { return fColours; }

    // True once a write to standard output has failed.
    bool OutputFailed() const;
    // Reports that writing to standard output failed, for output written
    // past this console; CloseOutput then says no more of it.
    void OutputFailedWith(int errorNumber);
    // Flushes and closes standard output. False, after reporting why, when
    // anything written to it was lost.
    bool CloseOutput();

  private:
    void FlushOutput();

    std::string fPrefix; // "spindrel: VERB: "
    DiagnosticColours fColours;
    int fWriteError = 0; // errno of the first write to standard output that failed
    bool fClosed = false;
    bool fFailureReported = false;
};

#endif // SPINDREL_CONSOLE_H
