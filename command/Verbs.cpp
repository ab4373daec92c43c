/*
 * Holds the table of verbs and the lookups on it. The table is built once, on the first call of
 * Verbs, and joins for each verb its name, help text, options, exit statuses and the function that
 * runs it, so that what help prints and what can be run come from one place. FindVerb turns a name
 * into its entry, and AllOptions adds the options that every verb shares. What the user gave is
 * kept apart from this, in an Invocation, whose Value and Values look it up by Option.
 */
#include "command/Verbs.h"

#include "daemon/Timing.h"
#include "linuxsettings/DeviceSelector.h"
#include "linuxsettings/LinuxDefaults.h"

namespace {

// Shared by evdev and modifiers, the two verbs whose input is an event stream. The other entries
// leave that field null; daemon writes the nullptr out only to reach the field after it.
const char* const kEventsOnStandardInput = "its events on standard input";

// Used for the command itself as well as for each verb, so that -h reads the same everywhere. A
// null third field means that the option takes no value; help prints "=VALUE" after the name only
// when there is one.
OptionSpec HelpOption()
{
    return {Option::Help, 'h', nullptr, "print this help and exit"};
}

OptionSpec ToTerminalOption()
{
    // The 0 means that there is no short letter: the option has its long form alone, and help
    // leaves blanks where "-x, " would stand. evdev and modifiers share this entry, as both write
    // binary events.
    return {Option::ToTerminal, 0, nullptr,
            "write the binary events even when standard output is a terminal"};
}

// The text passed in has to be the start of a sentence that "as the add-on reads it" can follow,
// such as "check the file".
OptionSpec AddonOption(const char* what)
{
    return {Option::Addon, 0, nullptr,
            std::string(what) + " as the add-on reads it on its platform, its own keys alone"};
}

// For daemon and devices, which take --device and --exclude with the same ways to name a device.
// The closing true goes with "may be given again"; explain's --device means a single device, so it
// has an entry of its own without that flag. The text passed in must read on into "; DEVICE is".
OptionSpec DeviceChoiceOption(Option id, const char* what)
{
    return {id, 0, "DEVICE",
            std::string(what) + "; DEVICE is " + kWaysToNameADevice + "; may be given again", true};
}

// Each description is a paragraph a line, wrapped to the terminal's width
// when shown; a line that starts with spaces is an example, shown as it is.
// The man page's paragraphs of the verbs are made from them.
std::vector<VerbSpec> MakeVerbs()
{
    // Fields are filled by position, so a new one in the middle of VerbSpec shifts every entry.
    // After the description come two flags: whether the verb reads settings, and whether a missing
    // default file is an error, which needs the first to show in the help. Runs of spaces inside a
    // wrapped line shrink to one. Exit statuses are not wrapped, so their long lines are broken by
    // hand and go on after three spaces, under the text. The order of the entries is the order in
    // which CommandHelp lists them. Numbers such as kRetrySeconds are spliced in so that the text
    // follows the constants.
    return {
        {"replay",
         "[EVENTS_FILE]",
         "pass wheel messages from an events file through the filter",
         "Passes wheel messages through the filter as the add-on filters them on its platform, "
         "one per line of EVENTS_FILE (standard input when it is absent or \"-\"), and prints "
         "what became of each, with the names of the modifiers that were on:\n"
         "    IN_DX IN_DY -> OUT_DX OUT_DY [MOD ...]\n"
         "A line is \"wheel DX DY [MOD ...]\": DX and DY as strtof reads them, each MOD a "
         "modifier name such as B_SCROLL_LOCK or a decimal or 0x hex mask, all ORed together. "
         "Blank lines and lines starting with \"#\" are skipped. A line that cannot be read is "
         "reported on standard error, with a suggestion for a misspelt modifier name, and the "
         "others still run; a line longer than 32767 bytes ends the reading. A settings file "
         "that cannot be used is reported too, and the built-in settings run.\n",
         true,
         false,
         "0  every line ran\n"
         "1  a line or the settings file was refused, or reading or writing failed\n",
         {{Option::Settings, 's', "FILE", "read the settings from FILE (\"-\": standard input)"},
          {Option::Evdev, 0, nullptr,
           "replay with the Linux defaults, as spindrel evdev runs the settings: " +
               LinuxDetectionRule()}},
         RunReplay},
        {"check",
         "[FILE]",
         "tell whether spindrel daemon takes a settings file, and what it ignores",
         "Tells whether the settings FILE (\"-\": standard input) is taken, as spindrel daemon "
         "reads it on this machine, and, if not, why; warns about what it ignores or reads "
         "otherwise than written: unknown keys (with a suggestion), keys given again, numbers "
         "that do not convert or read otherwise (out of range, negative, octal, without an exact "
         "float), words that are no boolean, names that are no modifier (with a suggestion by "
         "spelling or by meaning), extra values, keys inside a block, and the slips behind them: "
         "a key that ends in a colon, a \"#\" inside a word, carriage returns that end lines "
         "alone, a byte-order mark, look-alike spaces and quotes. It reads the Linux host's keys "
         "and device blocks too, and warns of a speed that does not read, of a selector that is "
         "none, an unknown key or a nested block in a device block, and of a block that can "
         "never apply, as earlier ones take every device it names; with --addon, notes once "
         "that these are the Linux host's alone. Diagnostics go to standard "
         "error as FILE:LINE:COL: error|warning: MESSAGE, with the line and a caret under the "
         "place; the verdict to standard output.\n",
         true,
         true,
         "0  the file is taken (and, with --strict, there is no warning)\n"
         "1  it is not, there is a warning and --strict was given, or reading or\n"
         "   writing failed\n",
         {{Option::Quiet, 'q', nullptr, "print errors only, and no verdict"},
          {Option::Strict, 0, nullptr, "fail (status 1) on a warning too, as on an error"},
          AddonOption("check the file")},
         RunCheck},
        {"explain",
         "[FILE]",
         "print the settings the filter runs with, and where each comes from",
         "Prints each field of the settings spindrel daemon runs with on this machine, the "
         "Linux host's keys included, its value, and where it comes from: a line of FILE "
         "(\"-\": standard input), or a built-in default and why. These are the top-level "
         "settings; with --device, those of one device: the first device block that names it, "
         "or the top-level settings, as the daemon chooses. A device plugged in is matched by "
         "all its facts; one that is not, against the blocks' selectors of its form only, and "
         "explain says so. When the file would not be used, says why on standard error and "
         "prints the built-in settings; when the daemon runs the last good copy of the file "
         "instead, says so.\n",
         true,
         true,
         "0  the file is used\n"
         "1  it is not (the built-in settings are printed), or reading or writing\n"
         "   failed\n",
         {{Option::Json, 0, nullptr, "print one JSON object of field names and values"},
          {Option::Device, 0, "DEVICE",
           std::string("the settings of DEVICE, ") + kWaysToNameADevice},
          AddonOption("explain the file"),
          {Option::Evdev, 0, nullptr,
           "the same as without it: the settings as the Linux host runs them"}},
         RunExplain},
        {"evdev",
         nullptr,
         "run the filter on a Linux evdev stream, for a pipeline of your own",
         "The filter on Linux, for a pipeline of interception-tools composed by hand: reads "
         "evdev events (struct input_event) on standard input and writes them, wheel events "
         "rewritten, on standard output:\n"
         "    interception -g MOUSE | spindrel evdev | uinput -d MOUSE\n"
         "Modifier keys and lock LEDs in the stream give the modifier state. Each wheel event, "
         "classic or high-resolution, is swapped, multiplied and inverted by the same rule, so "
         "fractions of a notch move as the notch does. A settings file that cannot be used is "
         "reported, and the built-in settings run: the mouse keeps working; what check would "
         "warn about in a file it takes is written to standard error at start, so that it "
         "reaches the journal. The speed of wheel_speed and horizontal_wheel_speed applies as "
         "in the daemon, but device blocks do not: a stream comes from no device a block "
         "could name, so the top-level settings run. An axis has high resolution from its "
         "first high-resolution event in the stream; high_resolution_wheel is the daemon's. "
         "On Linux, " +
             LinuxDetectionRule() + ".\n",
         true,
         false,
         "0  the input ended\n"
         "1  it ended in a partial event, the settings file was refused, or reading\n"
         "   or writing failed\n",
         {{Option::Settings, 's', "FILE", "read the settings from FILE"},
          {Option::Trace, 0, nullptr,
           "write each wheel frame to standard error as IN_DX IN_DY -> OUT_DX OUT_DY "
           "[MOD ...], in notches as they are written (clamped to 32 bits), or in fractions of "
           "a notch for a frame of high-resolution events alone"},
          ToTerminalOption()},
         RunEvdev,
         kEventsOnStandardInput},
        {"daemon",
         nullptr,
         "filter every mouse of this Linux machine, as one process (the service)",
         "The filter on Linux as one process, run by spindrel.service: grabs every mouse with a "
         "wheel, now or when it is plugged in, into a virtual copy of its own that also has a "
         "horizontal wheel, and filters its wheel frames; the wheels of a mouse on nodes of "
         "their own are taken with it. Watches every keyboard's modifier keys and lock LEDs, "
         "which the kernel delivers to it alone, never grabbing a keyboard and reading nothing "
         "typed. Touchpads, trackpoints, tablets, pointers without a wheel "
         "and devices other programs made with uinput are left alone. Each mouse runs the "
         "settings of the first device block that names it, or the top-level ones; a block "
         "with ignore yes leaves its devices alone. A mouse another program "
         "holds, and a device that memory or a step failed for, is tried again when udev "
         "reports it and every " +
             std::to_string(kRetrySeconds) +
             " s. What it does with each device, and the settings' "
             "warnings, go to standard error, for the journal. SIGHUP reads the settings again, "
             "from the next frame on (spindrel reload waits for the verdict), each mouse under its "
             "block as read again: one a block now ignores is let go, its buttons released, and "
             "one no longer ignored is taken; a copy is made again, once no button is held, when "
             "its high resolution changes. A file that cannot "
             "be used keeps the running settings, and says why. A file refused at the start runs "
             "the last good copy of it, kept in the service's state folder, or the built-in "
             "settings. SIGTERM and SIGINT release every button held on a copy, ungrab every "
             "mouse, remove the copies and exit with status 0. A second daemon refuses to start. "
             "On Linux, " +
             LinuxDetectionRule() + ".\n",
         true,
         false,
         "0  it was stopped with SIGTERM or SIGINT\n"
         "1  it could not start: another daemon runs, or no udev, uinput or memory\n",
         {{Option::Settings, 's', "FILE", "read the settings from FILE"},
          DeviceChoiceOption(Option::Device,
                             "take this mouse too, though another program made it with uinput"),
          DeviceChoiceOption(Option::Exclude, "leave this device alone")},
         RunDaemonVerb,
         nullptr,
         true},
        {"devices",
         nullptr,
         "list the input devices, and what spindrel daemon does with each",
         "Lists every input device, its node, its ids, its name and its link under "
         "/dev/input/by-id, the facts a device block's selector names it by, and what spindrel "
         "daemon does with it, and why: grab (a mouse, or a wheel of one, into a copy of its "
         "own), watch (a keyboard's modifier keys and lock LEDs) or leave; for each device "
         "taken, the settings it runs: a device block, or the top-level settings. While the "
         "daemon runs, this is what it does, a mouse another program holds and the copies "
         "included; otherwise what it would do, with the options of " +
             std::string(kLinuxOptionsPath) + " and those given, and its settings file.\n",
         false,
         false,
         "0  the devices were listed\n"
         "1  they could not be, or not all of them, or writing failed\n",
         {DeviceChoiceOption(Option::Device,
                             "while the daemon does not run: as spindrel daemon --device would"),
          DeviceChoiceOption(Option::Exclude,
                             "while the daemon does not run: as spindrel daemon --exclude would")},
         RunDevices},
        {"reload",
         nullptr,
         "make the running daemon read its settings again, and wait for its verdict",
         "Tells the running spindrel daemon to read its settings file again (SIGHUP), and waits "
         "up to " +
             std::to_string(kVerdictSeconds) +
             " s for its verdict: the new settings run from the next frame on, or the file "
             "is refused, said as check says it, and the running settings stay. "
             "spindrel.service's reload runs it.\n",
         false,
         false,
         "0  the daemon runs the settings read again\n"
         "1  it refused the file, gave no verdict, or does not run\n",
         {{Option::Pid, 0, "PID",
           "the daemon's process (systemd's $MAINPID); by default, the "
           "one that runs"}},
         RunReload},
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

// Gives the long name without its two dashes. One Option has one name in all verbs, though its
// help may differ: Device is described in one way for daemon, in another for devices and in a
// third for explain.
const char* OptionName(Option option)
{
    // There is no default case, so a compiler that checks switches over enumerations can point out
    // a new Option that has no name here.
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
    case Option::Addon:
        return "addon";
    case Option::Pid:
        return "pid";
    case Option::Color:
        return "color";
    case Option::Help:
        return "help";
    case Option::Version:
        return "version";
    }
    // Reached only by a value that none of the cases names; the empty string keeps the result
    // non-null for callers that add it to a text.
    return "";
}

// Does the work of a verb for a build that has no daemon: it says what was not found at build time
// and returns an exit status.
int ReportNoDaemon(Invocation& invocation)
{
    invocation.console.Error("this spindrel was built without spindrel daemon: libevdev, libudev "
                             "or libsystemd was not found (sudo apt-get install libevdev-dev "
                             "libudev-dev libsystemd-dev, then build again)");
    // A failure and not a usage error, as the command line itself was right.
    return kExitFailure;
}

// The missing value and the empty one stay apart: nullopt means that the option was not given,
// while an empty string means that it was given with nothing in it. ChooseSettings takes a value
// of this same shape. For an option given several times this returns just one of the values;
// Values returns them all.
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
    // The range covers the entries of this option alone. With --device A, --device B and --exclude
    // C, asking for Device runs the loop twice and leaves C out; an option not given has first
    // equal to last, and the result is empty.
    const auto [first, last] = options.equal_range(option);
    for (auto given = first; given != last; ++given)
        values.push_back(given->second);
    return values;
}

const std::vector<VerbSpec>& Verbs()
{
    // Built on the first call and never changed afterwards, so references and pointers to its
    // entries hold for the rest of the run. The language makes this first initialisation happen
    // once even when threads race for it. Should it throw, for want of memory for instance, the
    // next call tries again.
    static const std::vector<VerbSpec> verbs = MakeVerbs();
    return verbs;
}

// The message for a verb that used to exist, or null for any other name. "setup" has no entry in
// Verbs, so FindVerb returns null for it just as for a misspelt name; this is what tells the two
// apart. The comparison is exact.
const char* RetiredVerb(const std::string& name)
{
    if (name == "setup")
        return "spindrel setup is gone: spindrel.service does its work now, for every mouse (sudo "
               "systemctl enable --now spindrel; spindrel devices tells what it does)";
    return nullptr;
}

// Matches the whole name, case included: neither "Check" nor "che" finds check. The pointer is
// into the static table, so the caller must not free it, and null means that there is no such
// verb.
const VerbSpec* FindVerb(const std::string& name)
{
    // Bound by reference on purpose: with a copy, the address returned below would be that of a
    // local that is gone.
    for (const VerbSpec& verb : Verbs()) {
        if (name == verb.name)
            return &verb;
    }
    return nullptr;
}

std::vector<OptionSpec> AllOptions(const VerbSpec& verb)
{
    // A copy, so that the shared options are added to this list and not to the table. For replay,
    // with two options of its own, the result has four: settings, evdev, color and help.
    std::vector<OptionSpec> options = verb.options;
    options.push_back({Option::Color, 0, "WHEN",
                       "when to colour diagnostics: auto (on a terminal), always or never"});
    // Added last, so that --help closes the list of options of each verb.
    options.push_back(HelpOption());
    return options;
}

// The options that stand without a verb, made anew on each call. --color is not among them, as
// AllOptions adds it for verbs only.
std::vector<OptionSpec> CommandOptions()
{
    return {HelpOption(), {Option::Version, 'V', nullptr, "print the version and exit"}};
}
