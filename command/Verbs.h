// The verbs of the spindrel command: what each accepts, what its help says,
// and the function that runs it. The usage lines, --help and the shell
// completion all come from this one table.
#ifndef SPINDREL_VERBS_H
#define SPINDREL_VERBS_H

#include "command/Console.h"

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

// Every option of the command and its verbs. The verbs and the table name
// an option by these, so that a misspelt one does not compile; OptionName is
// the one place its long name is written.
enum class Option
{
    Settings,
    Quiet,
    Strict,
    Json,
    Evdev,
    Trace,
    ToTerminal,
    Device,
    Exclude,
    Addon,
    Pid,
    Color,
    Help,
    Version
};

// The option's long name, "settings" for Option::Settings.
const char* OptionName(Option option);

struct OptionSpec
{
    Option id;
    char letter;             // the short one, or 0
    const char* value;       // what the value is ("FILE"), or null for a flag
    std::string help;        // a line each; each is wrapped to the column it stands in
    bool repeatable = false; // may be given more than once, each value kept

    const char* Name() const { return OptionName(id); }
};

struct Invocation;

struct VerbSpec
{
    const char* name;
    const char* operand;             // "[FILE]", or null when the verb takes none
    const char* summary;             // one line, for spindrel --help
    std::string description;         // what VERB --help says after its usage line
    bool readsSettings;              // the settings-file paragraph belongs in its help
    bool missingDefaultIsAnError;    // and a default file that is not there is an error
    const char* exitStatus;          // what statuses 0 and 1 mean, a line each
    std::vector<OptionSpec> options; // besides --color and --help, which all have
    int (*run)(Invocation& invocation);
    // What a verb that takes no operand reads instead, for the message to one
    // given: "its events on standard input"; null to say nothing.
    const char* readsInstead = nullptr;
    // It answers the daemon's signals, which stay blocked for it from the
    // command's start on (daemon/Daemon.h).
    bool answersSignals = false;
};

// A verb's arguments, read.
struct Invocation
{
    const VerbSpec* verb = nullptr;
    // given: each option's value ("" for a flag), in the order given
    std::multimap<Option, std::string> options;
    std::optional<std::string> operand;
    Console console{""};

    bool Has(Option option) const { return options.count(option) > 0; }
    std::optional<std::string> Value(Option option) const;
    // Every value of a repeatable option, in the order given.
    std::vector<std::string> Values(Option option) const;
};

// Every verb, in the order --help lists them.
const std::vector<VerbSpec>& Verbs();
const VerbSpec* FindVerb(const std::string& name);

// What to run instead of a verb that is gone ("setup"), or null for a name
// that never was one.
const char* RetiredVerb(const std::string& name);

// The options a verb accepts: its own, then --color and --help.
std::vector<OptionSpec> AllOptions(const VerbSpec& verb);
// The command's own options, before a verb.
std::vector<OptionSpec> CommandOptions();

int RunReplay(Invocation& invocation);
int RunCheck(Invocation& invocation);
int RunExplain(Invocation& invocation);
int RunEvdev(Invocation& invocation);
int RunModifiers(Invocation& invocation);
int RunDaemonVerb(Invocation& invocation);
int RunDevices(Invocation& invocation);
int RunReload(Invocation& invocation);
// What the daemon's verbs say where the command was built without it.
int ReportNoDaemon(Invocation& invocation);

#endif // SPINDREL_VERBS_H
