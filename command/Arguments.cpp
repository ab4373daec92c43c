/*
 * Turns a verb's command line into an Invocation, with one list of OptionSpecs driving
 * getopt_long, the checks and the wording of errors. ReadVerbArguments derives the short and long
 * forms from that list, takes each result back to its OptionSpec by code, then settles the colour,
 * the operand and help. It stops at the first fault and hands back its text, which
 * ParseVerbArguments prints through UsageError. getopt_long keeps its place in process-wide
 * globals that OptionError reads, so two scans must not overlap.
 */
#include "command/Arguments.h"

#include "linuxsettings/DeviceSelector.h"
#include "text/SafeText.h"
#include "text/Suggestion.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>

namespace {

// An option h without a value and an option s with one give ":hs:". Options whose letter is 0 are
// left out and can be given in their long form only.
std::string Letters(const std::vector<OptionSpec>& options)
{
    std::string letters = ":"; // a missing value is told from an unknown option
    for (const OptionSpec& option : options) {
        if (option.letter != 0) {
            letters += option.letter;
            if (option.value != nullptr)
                letters += ':';
        }
    }
    return letters;
}

// A long option's code: its letter, or a code of its own past every char.
int CodeOf(const std::vector<OptionSpec>& options, size_t index)
{
    // An option without a letter at index 3 gets 259, which cannot meet a letter or the '?' and
    // ':' that getopt_long returns for errors. The code depends on the index, so every lookup must
    // use the same list in the same order.
    return options[index].letter != 0 ? options[index].letter : 256 + static_cast<int>(index);
}

const OptionSpec* OptionWithCode(const std::vector<OptionSpec>& options, int code)
{
    for (size_t i = 0; i < options.size(); i++) {
        if (CodeOf(options, i) == code)
            return &options[i];
    }
    return nullptr;
}

// The option as the user wrote it, without a value given with "=".
std::string Written(const char* argument)
{
    // "--color=red" gives "--color", so that the message and the suggestion are about the name
    // alone.
    const char* equals = std::strchr(argument, '=');
    return equals != nullptr ? std::string(argument, equals) : std::string(argument);
}

// "unknown option --jsn; did you mean --json?", or where the verb takes what
// the option would give.
std::string UnknownLongOption(const VerbSpec& verb, const std::vector<OptionSpec>& options,
                              const std::string& written)
{
    const std::string message = "unknown option " + Printable(written);
    if (written == std::string("--") + OptionName(Option::Settings) && verb.operand != nullptr) {
        return message + "; " + verb.name + " takes the settings file as an operand: spindrel " +
               verb.name + " FILE";
    }
    std::vector<std::string> names;
    for (const OptionSpec& option : options)
        names.push_back(std::string("--") + option.Name());
    return WithSuggestion(message, Suggest(written, names));
}

// What to say of an operand given to a verb that takes none.
std::string UnexpectedOperand(const VerbSpec& verb, const char* operand)
{
    std::string message = "unexpected operand " + Quoted(operand);
    if (verb.readsInstead == nullptr)
        return message;
    message += std::string("; ") + verb.name + " reads " + verb.readsInstead;
    for (const OptionSpec& option : verb.options) {
        if (option.id == Option::Settings)
            message +=
                std::string(", and a settings file is named with --") + option.Name() + " FILE";
    }
    return message;
}

// Reads what getopt_long said is wrong with the option it stopped at.
std::string OptionError(const VerbSpec& verb, const std::vector<OptionSpec>& options, int result,
                        char** argv)
{
    const char* argument = argv[optind - 1];
    // getopt_long leaves optopt at 0 for a long name it does not know; otherwise optopt holds the
    // letter, or the code CodeOf gave the long option.
    const OptionSpec* known = optopt != 0 ? OptionWithCode(options, optopt) : nullptr;
    if (result == ':') {
        const std::string name =
            known != nullptr ? std::string("--") + known->Name() : Written(argument);
        return Printable(name) + " needs a value" +
               (known != nullptr ? std::string(" (") + known->value + ")" : std::string());
    }
    // A long option that is known but still refused was given a value it does not take, as in
    // "--json=yes".
    if (known != nullptr && std::strncmp(argument, "--", 2) == 0)
        return std::string("--") + known->Name() + " takes no value";
    if (optopt != 0 && known == nullptr)
        return "unknown option -" + Printable(std::string(1, static_cast<char>(optopt)));
    return UnknownLongOption(verb, options, Written(argument));
}

} // namespace

int UsageError(const VerbSpec* verb, const std::string& message)
{
    const std::string name = verb != nullptr ? std::string(verb->name) + ": " : std::string();
    const std::string help = verb != nullptr ? std::string("spindrel ") + verb->name + " --help"
                                             : std::string("spindrel --help");
    std::fprintf(stderr, "spindrel: %s%s\nTry '%s' for more information.\n", name.c_str(),
                 message.c_str(), help.c_str());
    return kExitUsage;
}

int ParseVerbArguments(const VerbSpec& verb, int argc, char** argv, Invocation* invocation,
                       bool* wantsHelp)
{
    std::string fault;
    // Help is no failure: the status is kExitOk then too, so a caller has to look at *wantsHelp
    // before it runs the verb.
    if (!ReadVerbArguments(verb, argc, argv, invocation, wantsHelp, &fault))
        return UsageError(&verb, fault);
    return kExitOk;
}

bool ReadVerbArguments(const VerbSpec& verb, int argc, char** argv, Invocation* invocation,
                       bool* wantsHelp, std::string* fault)
{
    const std::vector<OptionSpec> options = AllOptions(verb);
    std::vector<option> longOptions;
    for (size_t i = 0; i < options.size(); i++) {
        // With a null flag pointer getopt_long returns the code itself, the same for the long form
        // as for the letter, so one lookup serves both.
        longOptions.push_back({options[i].Name(),
                               options[i].value != nullptr ? required_argument : no_argument,
                               nullptr, CodeOf(options, i)});
    }
    // getopt_long finds the end of the array by this zeroed entry.
    longOptions.push_back({nullptr, 0, nullptr, 0});
    const std::string letters = Letters(options);

    // Only the address is kept, so the verb must outlive the invocation.
    invocation->verb = &verb;
    *wantsHelp = false;
    // Keeps getopt_long from printing its own messages; the caller gets the fault as text instead.
    opterr = 0;
    optind = 0; // a fresh scan of a new argument vector
    for (;;) {
        const int result = getopt_long(argc, argv, letters.c_str(), longOptions.data(), nullptr);
        if (result == -1)
            break;
        const OptionSpec* option = OptionWithCode(options, result);
        if (result == '?' || result == ':' || option == nullptr) {
            *fault = OptionError(verb, options, result, argv);
            return false;
        }
        // optarg is null for an option without a value, and a std::string must not be built from
        // null.
        const std::string value = option->value != nullptr ? optarg : "";
        // Must come before the emplace below, or the option would find itself. An option without a
        // value may be repeated freely.
        if (option->value != nullptr && !option->repeatable && invocation->Has(option->id)) {
            *fault = std::string("--") + option->Name() + " given twice";
            return false;
        }
        if ((option->id == Option::Device || option->id == Option::Exclude) &&
            ReadSelector(value).form == SelectorForm::Bad) {
            *fault = std::string("--") + option->Name() + " " + Quoted(value) +
                     " is no device: " + SelectorFault(ReadSelector(value));
            return false;
        }
        invocation->options.emplace(option->id, value);
    }

    ColourChoice colour = ColourChoice::Auto;
    if (const auto when = invocation->Value(Option::Color);
        when && !ParseColourChoice(*when, &colour)) {
        *fault = "--color takes auto, always or never, not " + Quoted(*when);
        return false;
    }
    invocation->console = Console(verb.name, colour);

    // GNU getopt_long moves operands behind the options as it scans, so what is left from optind
    // on are operands, even those written before an option. One is accepted at most, and only if
    // the verb names one.
    for (int i = optind; i < argc; i++) {
        if (verb.operand == nullptr || invocation->operand) {
            *fault = verb.operand == nullptr ? UnexpectedOperand(verb, argv[i])
                                             : "unexpected operand " + Quoted(argv[i]);
            return false;
        }
        invocation->operand = argv[i];
    }
    *wantsHelp = invocation->Has(Option::Help);
    return true;
}
