// spindrel: hosts the Spindrel filter as the Input Server would, so that a
// user can see what it does and whether it will take a settings file, and
// runs it on Linux.
#include "command/Arguments.h"
#include "command/Help.h"
#include "command/Verbs.h"
#include "text/SafeText.h"

#ifdef SPINDREL_DAEMON
#include "daemon/Daemon.h"
#endif
#include "text/Suggestion.h"

#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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
    const std::vector<OptionSpec> specs = CommandOptions();
    std::vector<option> longOptions;
    std::string letters = "+"; // stop at the verb
    std::vector<std::string> names;
    for (const OptionSpec& spec : specs) {
        longOptions.push_back({spec.Name(), no_argument, nullptr, spec.letter});
        letters += spec.letter;
        names.push_back(std::string("--") + spec.Name());
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});
    *request = Request::Verb;
    opterr = 0;
    for (int result;
         (result = getopt_long(argc, argv, letters.c_str(), longOptions.data(), nullptr)) != -1;) {
        const auto given =
            std::find_if(specs.begin(), specs.end(),
                         [result](const OptionSpec& spec) { return spec.letter == result; });
        if (given == specs.end()) {
            const std::string option =
                optopt != 0 ? std::string("-") + static_cast<char>(optopt) : argv[optind - 1];
            UsageError(nullptr, WithSuggestion("unknown option " + Printable(option),
                                               Suggest(option, names)));
            return false;
        }
        *request = given->id == Option::Help ? Request::Help : Request::Version;
    }
    *verbAt = optind;
    return true;
}

// The daemon's signals, blocked before anything else, act again as they
// always do for every other verb.
void LetSignalsGo()
{
#ifdef SPINDREL_DAEMON
    UnblockDaemonSignals();
#endif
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
    if (!verb.answersSignals)
        LetSignalsGo();
    Invocation invocation;
    bool wantsHelp = false;
    const int parsed = ParseVerbArguments(verb, argc, argv, &invocation, &wantsHelp);
    if (parsed != kExitOk)
        return parsed;
    if (wantsHelp)
        return Print(VerbHelp(verb), verb.name);
    const int status = verb.run(invocation);
    const bool written = invocation.console.CloseOutput();
    return status == kExitOk && !written ? kExitFailure : status;
}

// The verb a word names, or a usage error that suggests one.
const VerbSpec* VerbNamed(const char* word)
{
    const VerbSpec* verb = FindVerb(word);
    if (verb == nullptr && RetiredVerb(word) != nullptr) {
        UsageError(nullptr, RetiredVerb(word));
    } else if (verb == nullptr) {
        std::vector<std::string> names{"help"};
        for (const VerbSpec& known : Verbs())
            names.push_back(known.name);
        UsageError(nullptr, WithSuggestion("unknown verb " + Quoted(word), Suggest(word, names)));
    }
    return verb;
}

// --help, or the verb help, with at most one verb after it.
int Help(int operands, char** verbs)
{
    if (operands > 1)
        return UsageError(nullptr, "help takes at most one verb");
    // The help of help is the command's, which says how to ask it.
    if (operands == 0 || std::strcmp(verbs[0], "help") == 0 ||
        std::strcmp(verbs[0], "--help") == 0 || std::strcmp(verbs[0], "-h") == 0)
        return Print(CommandHelp());
    const VerbSpec* verb = VerbNamed(verbs[0]);
    return verb == nullptr ? kExitUsage : Print(VerbHelp(*verb), verb->name);
}

int Run(int argc, char** argv, const char** verbName)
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
    if (request == Request::Help)
        return Help(operands, argv + verbAt);
    if (operands == 0)
        return UsageError(nullptr, "no verb given");
    if (std::strcmp(argv[verbAt], "help") == 0)
        return Help(operands - 1, argv + verbAt + 1);
    const VerbSpec* verb = VerbNamed(argv[verbAt]);
    if (verb == nullptr)
        return kExitUsage;
    *verbName = verb->name;
    return RunVerb(*verb, argc - verbAt, argv + verbAt);
}

// Says that memory ran out without asking for any: the line is put together
// in a buffer of its own and written in one write.
void ReportOutOfMemory(const char* verb)
{
    char line[160];
    const int length = std::snprintf(line, sizeof line, "spindrel: %s%sout of memory: %s\n",
                                     verb != nullptr ? verb : "", verb != nullptr ? ": " : "",
                                     std::strerror(ENOMEM));
    if (length <= 0)
        return;
    // A failed write leaves nowhere to tell it.
    const ssize_t written = write(STDERR_FILENO, line, static_cast<size_t>(length));
    static_cast<void>(written);
}

} // namespace

int main(int argc, char** argv)
{
#ifdef SPINDREL_DAEMON
    // A signal at any moment after exec is the daemon's to read.
    if (const int error = BlockDaemonSignals(); error != 0) {
        std::fprintf(stderr, "spindrel: cannot block signals: %s\n", std::strerror(error));
        return kExitFailure;
    }
#endif
    const char* verbName = nullptr;
    try {
        return Run(argc, argv, &verbName);
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(verbName);
        return kExitFailure;
    }
}
