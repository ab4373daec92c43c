/*
 * Writes results and diagnostics through stdio and remembers the first error that standard output
 * gives. Out and FlushOutput store that error and carry on, so callers need not check each write;
 * CloseOutput, called last, turns it into one message and a result.
 */
#include "command/Console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool WantsColour(ColourChoice choice)
{
    if (choice != ColourChoice::Auto)
        return choice == ColourChoice::Always;
    const char* noColour = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    // An empty NO_COLOR counts as not set, and a missing TERM does not forbid colour. The terminal
    // asked about is standard error, where the coloured text goes.
    return isatty(STDERR_FILENO) && (noColour == nullptr || *noColour == '\0') &&
           (term == nullptr || std::strcmp(term, "dumb") != 0);
}

} // namespace

bool ParseColourChoice(std::string_view text, ColourChoice* choice)
{
    if (text == "auto")
        *choice = ColourChoice::Auto;
    else if (text == "always")
        *choice = ColourChoice::Always;
    else if (text == "never")
        *choice = ColourChoice::Never;
    else
        return false;
    return true;
}

Console::Console(std::string verb, ColourChoice colour)
    : fPrefix(verb.empty() ? "spindrel: " : "spindrel: " + verb + ": "),
      fColours(WantsColour(colour) ? GccColours() : DiagnosticColours{})
{
}

void Console::Out(std::string_view text)
{
    // Cleared so that an old errno is not taken for the reason; EIO stands in when the failed
    // write sets none.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() && fWriteError == 0)
        fWriteError = errno != 0 ? errno : EIO;
}

void Console::Err(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void Console::FlushOutput()
{
    errno = 0;
    // Error calls this even after CloseOutput has closed the stream, and a closed stream must not
    // be flushed.
    if (!fClosed && std::fflush(stdout) != 0 && fWriteError == 0)
        fWriteError = errno != 0 ? errno : EIO;
}

void Console::Error(const std::string& what, int errorNumber)
{
    FlushOutput(); // what went wrong shows after what was done
    std::string line = fPrefix + what;
    if (errorNumber != 0)
        line += std::string(": ") + std::strerror(errorNumber);
    Err(line + '\n');
}

bool Console::OutputFailed() const
{
    return fWriteError != 0 || (!fClosed && std::ferror(stdout) != 0);
}

void Console::OutputFailedWith(int errorNumber)
{
    if (fWriteError == 0)
        fWriteError = errorNumber;
    Error("cannot write the output", errorNumber);
    fFailureReported = true;
}

bool Console::CloseOutput()
{
    FlushOutput();
    // Asked before fclose, since the stream's error flag cannot be read afterwards.
    const bool failed = OutputFailed();
    errno = 0;
    fClosed = true;
    if (std::fclose(stdout) != 0 && fWriteError == 0)
        fWriteError = errno != 0 ? errno : EIO;
    if (!failed && fWriteError == 0)
        return true;
    if (!fFailureReported)
        Error("cannot write the output", fWriteError != 0 ? fWriteError : EIO);
    return false;
}
