// What every verb of the spindrel command shares.
#ifndef SPINDREL_CLI_H
#define SPINDREL_CLI_H

#include <string>
#include <vector>

// Exit statuses.
enum
{
    kExitOk = 0,
    kExitFindings = 1,
    kExitUsage = 2
};

// Prints "spindrel: MESSAGE" and a pointer to --help on standard error;
// returns kExitUsage.
int UsageError(const std::string& message);

// A verb's arguments after the verb itself.
using Arguments = std::vector<std::string>;

// What a verb accepts: at most one flag of its own, perhaps --settings FILE,
// and perhaps one file ("-" counts as a file).
struct VerbGrammar
{
    const char* verb;
    const char* flag;        // "--json", or null
    bool takesSettings;      // --settings FILE
    const char* fileWhat;    // "events file", or null when the verb takes no file
    const char* defaultFile; // the file when none is given, or null
};

struct VerbOptions
{
    bool flag = false;
    std::string settingsPath; // the add-on's own path unless --settings gave one
    std::string file;         // the file given, or the default (empty for none)
};

// Reads a verb's arguments. False after printing a usage error, for which
// the verb returns kExitUsage.
bool ParseVerb(const VerbGrammar& grammar, const Arguments& arguments, VerbOptions* options);

int RunReplay(const Arguments& arguments);
int RunCheck(const Arguments& arguments);
int RunExplain(const Arguments& arguments);
int RunEvdev(const Arguments& arguments);

#endif // SPINDREL_CLI_H
