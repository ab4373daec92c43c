#include "command/Verbs.h"

#include "evdev/LinuxDefaults.h"

namespace {

const char* const kEventsOnStandardInput = "its events on standard input";

OptionSpec HelpOption()
{
    return {Option::Help, 'h', nullptr, "print this help and exit"};
}

OptionSpec ToTerminalOption()
{
    return {Option::ToTerminal, 0, nullptr,
            "write the binary events even when standard output is a terminal"};
}

// Each description is a paragraph a line, wrapped to the terminal's width
// when shown; a line that starts with spaces is an example, shown as it is.
std::vector<VerbSpec> MakeVerbs()
{
    return {
        {"replay",
         "[EVENTS_FILE]",
         "pass wheel messages from an events file through the filter",
         "Passes wheel messages through the filter, one per line of EVENTS_FILE (standard "
         "input when it is absent or \"-\"), and prints what became of each:\n"
         "    IN_DX IN_DY -> OUT_DX OUT_DY\n"
         "A line is \"wheel DX DY [MOD ...]\": DX and DY as strtof reads them, each MOD a "
         "modifier name such as B_SCROLL_LOCK or a decimal or 0x hex mask, all ORed together. "
         "Blank lines and lines starting with \"#\" are skipped. A line that cannot be read is "
         "reported on standard error and the others still run. A settings file that cannot be "
         "used is reported too, and the built-in settings run.\n",
         true,
         false,
         "0  every line ran\n"
         "1  a line or the settings file was refused, or reading or writing failed\n",
         {{Option::Settings, 's', "FILE", "read the settings from FILE (\"-\": standard input)"},
          {Option::Evdev, 0, nullptr,
           "run the settings as spindrel evdev runs them: " + LinuxDetectionRule()}},
         RunReplay},
        {"check",
         "[FILE]",
         "tell whether the add-on takes a settings file, and what it ignores",
         "Tells whether the add-on takes the settings FILE (\"-\": standard input) and, if "
         "not, why; warns about what it ignores or reads otherwise than written. Diagnostics "
         "go to standard error as FILE:LINE:COL: error|warning: MESSAGE, with the line and a "
         "caret under the place; the verdict to standard output.\n",
         true,
         true,
         "0  the add-on takes the file (and, with --strict, there is no warning)\n"
         "1  it does not, there is a warning and --strict was given, or reading or\n"
         "   writing failed\n",
         {{Option::Quiet, 'q', nullptr, "print errors only, and no verdict"},
          {Option::Strict, 0, nullptr, "fail (status 1) on a warning too, as on an error"}},
         RunCheck},
        {"explain",
         "[FILE]",
         "print the settings the filter runs with, and where each comes from",
         "Prints each field of the settings the filter runs with, its value, and where it "
         "comes from: a line of FILE (\"-\": standard input), or a built-in default and why. "
         "When the add-on would not use the file, says why on standard error and prints the "
         "built-in settings.\n",
         true,
         true,
         "0  the add-on uses the file\n"
         "1  it does not (the built-in settings are printed), or reading or writing\n"
         "   failed\n",
         {{Option::Json, 0, nullptr, "print one JSON object of field names and values"},
          {Option::Evdev, 0, nullptr,
           "the settings as spindrel evdev runs them: " + LinuxDetectionRule()}},
         RunExplain},
        {"evdev",
         nullptr,
         "run the filter on a Linux evdev stream, for interception-tools",
         "The filter on Linux, as an interception-tools filter: reads evdev events (struct "
         "input_event) on standard input and writes them, wheel events rewritten, on standard "
         "output:\n"
         "    interception -g MOUSE | spindrel evdev | uinput -d MOUSE\n"
         "Modifier keys and lock LEDs in the stream give the modifier state. A settings file "
         "that cannot be used is reported, and the built-in settings run. On Linux, " +
             LinuxDetectionRule() + ".\n",
         true,
         false,
         "0  the input ended\n"
         "1  it ended in a partial event, the settings file was refused, or reading\n"
         "   or writing failed\n",
         {{Option::Settings, 's', "FILE", "read the settings from FILE"},
          {Option::Trace, 0, nullptr,
           "write each wheel frame to standard error as\n"
           "IN_DX IN_DY -> OUT_DX OUT_DY [MOD ...]"},
          ToTerminalOption()},
         RunEvdev,
         kEventsOnStandardInput},
        {"daemon",
         nullptr,
         "filter every mouse of this Linux machine, as one process (the service)",
         "The filter on Linux as one process, run by spindrel.service: grabs every mouse with a "
         "wheel into a virtual copy of its own, filters its wheel frames, and watches every "
         "keyboard's modifier keys and lock LEDs, never grabbing them. Mice plugged in later "
         "are taken as they come. Touchpads, trackpoints and tablets, and devices other "
         "programs made with uinput, are left alone. What it does with each device, and the "
         "settings' warnings, go to standard error, for the journal. SIGHUP reads the "
         "settings again; a file that cannot be used keeps the running settings. SIGTERM "
         "releases every mouse. On Linux, " +
             LinuxDetectionRule() + ".\n",
         true,
         false,
         "0  it was stopped with SIGTERM or SIGINT\n"
         "1  it could not start: another daemon runs, or no udev, uinput or memory\n",
         {{Option::Settings, 's', "FILE", "read the settings from FILE"},
          {Option::Device, 0, "DEVICE",
           "take this mouse too, though another program made it with uinput; DEVICE is its "
           "node, a link under /dev/input/by-id or by-path, or its exact name; may be given "
           "again",
           true},
          {Option::Exclude, 0, "DEVICE", "leave this device alone; may be given again", true}},
         RunDaemonVerb,
         nullptr,
         true},
        {"devices",
         nullptr,
         "list the input devices, and what spindrel daemon does with each",
         "Lists every input device, its node and its name, and what spindrel daemon does with "
         "it, and why: grab (a mouse, into a copy of its own), watch (a keyboard's modifier "
         "keys and lock LEDs) or leave. While the daemon runs, this is what it does, a mouse "
         "another program holds included; otherwise, what it would do.\n",
         false,
         false,
         "0  the devices were listed\n"
         "1  they could not be, or writing failed\n",
         {{Option::Device, 0, "DEVICE",
           "while the daemon does not run: as spindrel daemon --device DEVICE would; may be "
           "given again",
           true},
          {Option::Exclude, 0, "DEVICE",
           "while the daemon does not run: as spindrel daemon --exclude DEVICE would; may be "
           "given again",
           true}},
         RunDevices},
        {"modifiers",
         nullptr,
         "pass on a keyboard's modifier keys and lock LEDs alone, for mux",
         "Passes on only the modifier keys and lock LEDs of a keyboard's evdev stream, without "
         "its SYN_REPORT frames, so that merged into a mouse's stream by mux they never split "
         "or change a frame of the mouse:\n"
         "    interception KEYBOARD | spindrel modifiers | mux -o NAME\n",
         false,
         false,
         "0  the input ended\n"
         "1  it ended in a partial event, or reading or writing failed\n",
         {ToTerminalOption()},
         RunModifiers,
         kEventsOnStandardInput},
    };
}

} // namespace

const char* OptionName(Option option)
{
    switch (option) {
    case Option::Settings:
        return "settings";
    case Option::Quiet:
        return "quiet";
    case Option::Strict:
        return "strict";
    case Option::Json:
        return "json";
    case Option::Evdev:
        return "evdev";
    case Option::Trace:
        return "trace";
    case Option::ToTerminal:
        return "to-terminal";
    case Option::Device:
        return "device";
    case Option::Exclude:
        return "exclude";
    case Option::Color:
        return "color";
    case Option::Help:
        return "help";
    case Option::Version:
        return "version";
    }
    return "";
}

int ReportNoDaemon(Invocation& invocation)
{
    invocation.console.Error("this spindrel was built without spindrel daemon: libevdev and "
                             "libudev were not found (sudo apt-get install libevdev-dev "
                             "libudev-dev, then build again)");
    return kExitFailure;
}

std::optional<std::string> Invocation::Value(Option option) const
{
    const auto found = options.find(option);
    if (found == options.end())
        return std::nullopt;
    return found->second;
}

std::vector<std::string> Invocation::Values(Option option) const
{
    std::vector<std::string> values;
    const auto [first, last] = options.equal_range(option);
    for (auto given = first; given != last; ++given)
        values.push_back(given->second);
    return values;
}

const std::vector<VerbSpec>& Verbs()
{
    static const std::vector<VerbSpec> verbs = MakeVerbs();
    return verbs;
}

const VerbSpec* FindVerb(const std::string& name)
{
    for (const VerbSpec& verb : Verbs()) {
        if (name == verb.name)
            return &verb;
    }
    return nullptr;
}

std::vector<OptionSpec> AllOptions(const VerbSpec& verb)
{
    std::vector<OptionSpec> options = verb.options;
    options.push_back({Option::Color, 0, "WHEN",
                       "when to colour diagnostics: auto (on a terminal), always or never"});
    options.push_back(HelpOption());
    return options;
}

std::vector<OptionSpec> CommandOptions()
{
    return {HelpOption(), {Option::Version, 'V', nullptr, "print the version and exit"}};
}
