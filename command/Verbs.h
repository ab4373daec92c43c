// The verbs of the spindrel command: what each accepts, what its help says,
// and the function that runs it. The usage lines, --help and the shell
// completion all come from this one table.
#ifndef SPINDREL_VERBS_H
#define SPINDREL_VERBS_H

#include "Console.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// Exit statuses.
enum
{
    kExitOk = 0,
    kExitFailure = 1, // the input was refused, or reading or writing failed
    kExitUsage = 2
};

struct OptionSpec
{
    const char* name;  // the long name, "settings"
    char letter;       // the short one, or 0
    const char* value; // what the value is ("FILE"), or null for a flag
    const char* help;  // one line
};

struct Invocation;

struct VerbSpec
{
    const char* name;
    const char* operand;             // "[FILE]", or null when the verb takes none
    const char* summary;             // one line, for spindrel --help
    const char* description;         // what VERB --help says after its usage line
    bool readsSettings;              // the settings-file paragraph belongs in its help
    const char* exitStatus;          // what statuses 0 and 1 mean, a line each
    std::vector<OptionSpec> options; // besides --color and --help, which all have
    int (*run)(Invocation& invocation);
};

// A verb's arguments, read.
struct Invocation
{
    const VerbSpec* verb = nullptr;
    std::map<std::string, std::string> options; // given: long name to value ("" for a flag)
    std::optional<std::string> operand;
    Console console{""};

    bool Has(const char* option) const { return options.count(option) > 0; }
    std::optional<std::string> Value(const char* option) const;
};

const VerbSpec* FindVerb(const std::string& name);

// The help of the command and of one verb, as --help prints them.
std::string CommandHelp();
std::string VerbHelp(const VerbSpec& verb);

// Reads a verb's arguments (argv[0] is the verb). Returns kExitOk with
// *invocation filled, or the status to exit with after printing the verb's
// help (kExitOk, wantsHelp set) or a usage error (kExitUsage).
int ParseVerbArguments(const VerbSpec& verb, int argc, char** argv, Invocation* invocation,
                       bool* wantsHelp);

// Prints "spindrel: [VERB: ]MESSAGE" and where to find help on standard
// error; returns kExitUsage.
int UsageError(const VerbSpec* verb, const std::string& message);

int RunReplay(Invocation& invocation);
int RunCheck(Invocation& invocation);
int RunExplain(Invocation& invocation);
int RunEvdev(Invocation& invocation);
int RunModifiers(Invocation& invocation);

#endif // SPINDREL_VERBS_H
