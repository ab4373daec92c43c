// What --help prints, laid out from the verb table: usage lines, paragraphs
// wrapped to the width of a terminal, options with their help in a column.
#ifndef SPINDREL_HELP_H
#define SPINDREL_HELP_H

#include "command/Verbs.h"

#include <string>

// The help of the command, and of one verb.
std::string CommandHelp();
std::string VerbHelp(const VerbSpec& verb);

// "usage: spindrel VERB [OPTIONS] OPERAND"
std::string Usage(const VerbSpec& verb);

// Each line of text wrapped at word boundaries to width columns; a line
// that starts with a space is kept as it is.
std::string Wrapped(const std::string& text, size_t width);

#endif // SPINDREL_HELP_H
