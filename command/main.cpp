// spindrel: hosts the Spindrel filter as the Input Server would, so that a
// user can see what it does and whether it will take a settings file, and
// runs it on Linux.
#include "command/Arguments.h"
#include "command/Help.h"
#include "command/Verbs.h"
#include "text/SafeText.h"

#include <getopt.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace {

// What the command's own options ask for.
enum class Request
{
    Verb,
    Help,
    Version
};

// Reads the options before the verb; false after a usage error.
bool ReadCommandOptions(int argc, char** argv, Request* request, int* verbAt)
{
    static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                      {"version", no_argument, nullptr, 'V'},
                                      {nullptr, 0, nullptr, 0}};
    *request = Request::Verb;
    opterr = 0;
    for (int result; (result = getopt_long(argc, argv, "+hV", kOptions, nullptr)) != -1;) {
        if (result == 'h') {
            *request = Request::Help;
        } else if (result == 'V') {
            *request = Request::Version;
        } else {
            const std::string option =
                optopt != 0 ? std::string("-") + static_cast<char>(optopt) : argv[optind - 1];
            UsageError(nullptr, "unknown option " + Printable(option));
            return false;
        }
    }
    *verbAt = optind;
    return true;
}

// Output the command writes itself, checked as a verb's is; verb names the
// verb whose help it is, or is empty.
int Print(const std::string& text, const std::string& verb = "")
{
    Console console(verb);
    console.Out(text);
    return console.CloseOutput() ? kExitOk : kExitFailure;
}

int RunVerb(const VerbSpec& verb, int argc, char** argv)
{
    Invocation invocation;
    bool wantsHelp = false;
    const int parsed = ParseVerbArguments(verb, argc, argv, &invocation, &wantsHelp);
    if (parsed != kExitOk)
        return parsed;
    if (wantsHelp)
        return Print(VerbHelp(verb), verb.name);
    int status = kExitFailure;
    try {
        status = verb.run(invocation);
    } catch (const std::bad_alloc&) {
        invocation.console.Error("out of memory", ENOMEM);
    }
    const bool written = invocation.console.CloseOutput();
    return status == kExitOk && !written ? kExitFailure : status;
}

} // namespace

int main(int argc, char** argv)
{
    Request request = Request::Verb;
    int verbAt = 1;
    if (!ReadCommandOptions(argc, argv, &request, &verbAt))
        return kExitUsage;
    const int operands = argc - verbAt;
    if (request == Request::Version) {
        if (operands > 0)
            return UsageError(nullptr, "--version takes no operand");
        return Print("spindrel " SPINDREL_VERSION "\n");
    }
    if (operands == 0) {
        if (request == Request::Help)
            return Print(CommandHelp());
        return UsageError(nullptr, "no verb given");
    }
    const VerbSpec* verb = FindVerb(argv[verbAt]);
    if (verb == nullptr)
        return UsageError(nullptr, "unknown verb " + Quoted(argv[verbAt]));
    if (request == Request::Help) {
        if (operands > 1)
            return UsageError(nullptr, "--help takes at most one verb");
        return Print(VerbHelp(*verb), verb->name);
    }
    return RunVerb(*verb, argc - verbAt, argv + verbAt);
}
