// Reading a verb's arguments with getopt_long, from the verb table, and the
// usage errors they give.
#ifndef SPINDREL_ARGUMENTS_H
#define SPINDREL_ARGUMENTS_H

#include "command/Verbs.h"

#include <string>

// Reads a verb's arguments (argv[0] is the verb). Returns kExitOk with
// *invocation filled, or the status to exit with after printing the verb's
// help (kExitOk, wantsHelp set) or a usage error (kExitUsage).
int ParseVerbArguments(const VerbSpec& verb, int argc, char** argv, Invocation* invocation,
                       bool* wantsHelp);

// The same without a word: false, with what is wrong in *fault, after a
// usage error.
bool ReadVerbArguments(const VerbSpec& verb, int argc, char** argv, Invocation* invocation,
                       bool* wantsHelp, std::string* fault);

// Prints "spindrel: [VERB: ]MESSAGE" and where to find help on standard
// error; returns kExitUsage.
int UsageError(const VerbSpec* verb, const std::string& message);

#endif // SPINDREL_ARGUMENTS_H
