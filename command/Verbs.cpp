#include "Verbs.h"

#include "SettingsPath.h"

#include <SafeText.h>
#include <Spindrel.h>

#include <getopt.h>

#include <cstdio>
#include <cstring>

namespace {

const OptionSpec kColourOption = {
    "color", 0, "WHEN", "when to colour diagnostics: auto (on a terminal),\nalways or never"};
const OptionSpec kHelpOption = {"help", 'h', nullptr, "print this help and exit"};

const char kSettingsOptionHelp[] = "read the settings from FILE (\"-\": standard input)";

const std::vector<VerbSpec> kVerbs = {
    {"replay",
     "[EVENTS_FILE]",
     "pass wheel messages from an events file through the filter",
     "Passes wheel messages through the filter, one per line of EVENTS_FILE\n"
     "(standard input when it is absent or \"-\"), and prints what became of each:\n"
     "    IN_DX IN_DY -> OUT_DX OUT_DY\n"
     "A line is \"wheel DX DY [MOD ...]\": DX and DY as strtof reads them, each MOD a\n"
     "modifier name such as B_SCROLL_LOCK or a decimal or 0x hex mask, all ORed\n"
     "together. Blank lines and lines starting with \"#\" are skipped. A line that\n"
     "cannot be read is reported on standard error and the others still run. A\n"
     "settings file that cannot be used is reported too, and the built-in\n"
     "settings run.\n",
     true,
     "0  every line ran\n"
     "1  a line or the settings file was refused, or reading or writing failed\n",
     {{"settings", 's', "FILE", kSettingsOptionHelp}},
     RunReplay},
    {"check",
     "[FILE]",
     "tell whether the add-on takes a settings file, and what it ignores",
     "Tells whether the add-on takes the settings FILE (\"-\": standard input) and,\n"
     "if not, why; warns about what it ignores or reads otherwise than written.\n"
     "Diagnostics go to standard error as FILE:LINE:COL: error|warning: MESSAGE,\n"
     "with the line and a caret under the place; the verdict to standard output.\n",
     true,
     "0  the add-on takes the file\n"
     "1  it does not, or reading or writing failed\n",
     {{"quiet", 'q', nullptr, "print errors only, and no verdict"}},
     RunCheck},
    {"explain",
     "[FILE]",
     "print the settings the filter runs with, and where each comes from",
     "Prints each field of the settings the filter runs with, its value, and where\n"
     "it comes from: a line of FILE (\"-\": standard input), or a built-in default\n"
     "and why. When the add-on would not use the file, says why on standard error\n"
     "and prints the built-in settings.\n",
     true,
     "0  the add-on uses the file\n"
     "1  it does not (the built-in settings are printed), or reading or writing\n"
     "   failed\n",
     {{"json", 0, nullptr, "print one JSON object of field names and values"},
      {"evdev", 0, nullptr,
       "the settings as spindrel evdev runs them: second-wheel\n"
       "detection off unless the file sets x2_up, x2_down, y2_up\n"
       "or y2_down"}},
     RunExplain},
    {"evdev",
     nullptr,
     "run the filter on a Linux evdev stream, for interception-tools",
     "The filter on Linux, as an interception-tools filter: reads evdev events\n"
     "(struct input_event) on standard input and writes them, wheel events\n"
     "rewritten, on standard output:\n"
     "    interception -g MOUSE | spindrel evdev | uinput -d MOUSE\n"
     "Modifier keys and lock LEDs in the stream give the modifier state. A\n"
     "settings file that cannot be used is reported, and the built-in settings\n"
     "run. Second-wheel detection is off unless the file sets x2_up, x2_down,\n"
     "y2_up or y2_down.\n",
     true,
     "0  the input ended\n"
     "1  it ended in a partial event, the settings file was refused, or reading\n"
     "   or writing failed\n",
     {{"settings", 's', "FILE", "read the settings from FILE"},
      {"trace", 0, nullptr,
       "write each wheel frame to standard error as\n"
       "IN_DX IN_DY -> OUT_DX OUT_DY [MOD ...]"}},
     RunEvdev},
    {"modifiers",
     nullptr,
     "pass on a keyboard's modifier keys and lock LEDs alone, for mux",
     "Passes on only the modifier keys and lock LEDs of a keyboard's evdev stream,\n"
     "without its SYN_REPORT frames, so that merged into a mouse's stream by mux\n"
     "they never split or change a frame of the mouse:\n"
     "    interception KEYBOARD | spindrel modifiers | mux -o NAME\n",
     false,
     "0  the input ended\n"
     "1  it ended in a partial event, or reading or writing failed\n",
     {},
     RunModifiers},
};

std::vector<OptionSpec> AllOptions(const VerbSpec& verb)
{
    std::vector<OptionSpec> options = verb.options;
    options.push_back(kColourOption);
    options.push_back(kHelpOption);
    return options;
}

std::string Usage(const VerbSpec& verb)
{
    std::string usage = std::string("usage: spindrel ") + verb.name + " [OPTIONS]";
    if (verb.operand != nullptr)
        usage += std::string(" ") + verb.operand;
    return usage + '\n';
}

// The lines of a text, without their line feeds.
std::vector<std::string> Lines(const char* text)
{
    std::vector<std::string> lines;
    for (const char* line = text; *line != '\0';) {
        const char* end = std::strchr(line, '\n');
        const size_t length = end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line);
        lines.emplace_back(line, length);
        line += length + (end != nullptr ? 1 : 0);
    }
    return lines;
}

std::string Indented(const char* text)
{
    std::string out;
    for (const std::string& line : Lines(text))
        out += "  " + line + '\n';
    return out;
}

// "  -s, --settings=FILE  read ..." with the help lined up in one column.
std::string OptionLines(const std::vector<OptionSpec>& options)
{
    std::vector<std::string> names;
    size_t width = 0;
    for (const OptionSpec& option : options) {
        std::string name = option.letter != 0 ? std::string("-") + option.letter + ", " : "    ";
        name += std::string("--") + option.name;
        if (option.value != nullptr)
            name += std::string("=") + option.value;
        width = std::max(width, name.size());
        names.push_back(name);
    }
    std::string lines;
    for (size_t i = 0; i < options.size(); i++) {
        std::string line = "  " + names[i] + std::string(width - names[i].size() + 2, ' ');
        const std::string indent(line.size(), ' ');
        for (const std::string& help : Lines(options[i].help)) {
            lines += line + help + '\n';
            line = indent;
        }
    }
    return lines;
}

std::string SettingsParagraph()
{
    return std::string("Settings file: the one named, else $") + kSettingsVariable +
           " when it is set,\nelse " + DefaultSettingsPath() + ".\n";
}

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
    const char* equals = std::strchr(argument, '=');
    return equals != nullptr ? std::string(argument, equals) : std::string(argument);
}

// Reads what getopt_long said is wrong with the option it stopped at.
std::string OptionError(const std::vector<OptionSpec>& options, int result, char** argv)
{
    const char* argument = argv[optind - 1];
    const OptionSpec* known = optopt != 0 ? OptionWithCode(options, optopt) : nullptr;
    if (result == ':') {
        const std::string name =
            known != nullptr ? std::string("--") + known->name : Written(argument);
        return Printable(name) + " needs a value" +
               (known != nullptr ? std::string(" (") + known->value + ")" : std::string());
    }
    if (known != nullptr && std::strncmp(argument, "--", 2) == 0)
        return std::string("--") + known->name + " takes no value";
    if (optopt != 0 && known == nullptr)
        return "unknown option -" + Printable(std::string(1, static_cast<char>(optopt)));
    return "unknown option " + Printable(Written(argument));
}

} // namespace

std::optional<std::string> Invocation::Value(const char* option) const
{
    const auto found = options.find(option);
    if (found == options.end())
        return std::nullopt;
    return found->second;
}

const VerbSpec* FindVerb(const std::string& name)
{
    for (const VerbSpec& verb : kVerbs) {
        if (name == verb.name)
            return &verb;
    }
    return nullptr;
}

std::string CommandHelp()
{
    std::string help = "usage: spindrel VERB [OPTIONS] [FILE]\n"
                       "       spindrel --help | --version\n"
                       "\n"
                       "Hosts the Spindrel wheel filter as the Input Server would, checks and\n"
                       "explains its settings files, and runs it on Linux.\n"
                       "\n"
                       "Verbs:\n";
    for (const VerbSpec& verb : kVerbs) {
        std::string name = verb.name;
        name.resize(11, ' ');
        help += "  " + name + verb.summary + '\n';
    }
    help += "\nRun 'spindrel VERB --help' for the options of a verb.\n\n" + SettingsParagraph() +
            "The add-on itself reads " + kSpindrelSettingsPath +
            ".\n\n"
            "Exit status:\n"
            "  0  done\n"
            "  1  the input was refused, or reading or writing failed\n"
            "  2  usage error\n\n"
            "Options:\n" +
            OptionLines({kHelpOption, {"version", 'V', nullptr, "print the version and exit"}});
    return help;
}

std::string VerbHelp(const VerbSpec& verb)
{
    std::string help = Usage(verb) + '\n' + verb.description + "\nOptions:\n" +
                       OptionLines(AllOptions(verb)) + '\n';
    if (verb.readsSettings)
        help += SettingsParagraph() + '\n';
    return help + "Exit status:\n" + Indented(verb.exitStatus) + "  2  usage error\n";
}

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
    const std::vector<OptionSpec> options = AllOptions(verb);
    std::vector<option> longOptions;
    for (size_t i = 0; i < options.size(); i++) {
        longOptions.push_back({options[i].name,
                               options[i].value != nullptr ? required_argument : no_argument,
                               nullptr, CodeOf(options, i)});
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});
    const std::string letters = Letters(options);

    invocation->verb = &verb;
    *wantsHelp = false;
    opterr = 0;
    optind = 0; // a fresh scan of a new argument vector
    for (;;) {
        const int result = getopt_long(argc, argv, letters.c_str(), longOptions.data(), nullptr);
        if (result == -1)
            break;
        const OptionSpec* option = OptionWithCode(options, result);
        if (result == '?' || result == ':' || option == nullptr)
            return UsageError(&verb, OptionError(options, result, argv));
        const std::string value = option->value != nullptr ? optarg : "";
        if (option->value != nullptr && invocation->Has(option->name))
            return UsageError(&verb, std::string("--") + option->name + " given twice");
        invocation->options[option->name] = value;
    }

    ColourChoice colour = ColourChoice::Auto;
    if (const auto when = invocation->Value("color"); when && !ParseColourChoice(*when, &colour))
        return UsageError(&verb, "--color takes auto, always or never, not " + Quoted(*when));
    invocation->console = Console(verb.name, colour);

    for (int i = optind; i < argc; i++) {
        if (verb.operand == nullptr || invocation->operand)
            return UsageError(&verb, "unexpected operand " + Quoted(argv[i]));
        invocation->operand = argv[i];
    }
    *wantsHelp = invocation->Has("help");
    return kExitOk;
}
