// spindrel: hosts the Spindrel filter as the Input Server would, so that a
// user can see what it does and whether it will take a settings file.
#include "Cli.h"

#include <cstdio>
#include <iostream>

// Printed as it stands, so nothing here follows the code by itself. The settings path, the options
// and the exit statuses are written out by hand and have to be changed together with
// kSpindrelSettingsPath, the ParseVerb calls and the kExit constants.
static const char kUsage[] = R"(usage: spindrel VERB [OPTIONS] [FILE]

Hosts the Spindrel wheel filter as the Input Server would. Without a
settings FILE the verbs use the add-on's own settings file,
/boot/home/config/settings/spindrel.settings.

  replay [--settings FILE] [EVENTS_FILE]
      Passes wheel messages through the filter, one per line of EVENTS_FILE
      (standard input when absent or "-"), and prints what became of each:
          IN_DX IN_DY -> OUT_DX OUT_DY
      A line is "wheel DX DY [MOD ...]"; MOD is a modifier name such as
      B_SCROLL_LOCK or a decimal or 0x hex mask, all ORed together. Blank
      lines and lines starting with "#" are skipped.
      Exit status 2 if any line cannot be read.

  check [--quiet] [FILE]
      Tells whether the add-on will take the settings file and, if not, why;
      warns about what it will ignore or fall back on. --quiet prints errors
      only. Exit status 0 when the file is taken, 1 when it is not.

  explain [--json] [FILE]
      Prints the settings the filter would run with, field by field, and
      where each value comes from. --json prints one JSON object instead.

  evdev [--settings FILE]
      The filter on Linux, as an interception-tools filter: reads evdev
      events (struct input_event) on standard input and writes them, wheel
      events rewritten, on standard output:
          intercept -g MOUSE | spindrel evdev | uinput -d MOUSE
      Modifier keys and lock LEDs in the stream give the modifier state.
      Exit status 1 if the input ends in a partial event.

  --help       print this and exit
  --version    print the version and exit

A usage error exits with status 2.
)";
// Takes the first argument as the verb and hands the rest to that verb's function, whose return
// value becomes the exit status. Each verb parses its own options, so main knows nothing about
// them.
int main(int argc, char** argv)
{
    // Has to come first: argv[1] and the range starting at argv + 2 need at least one argument
    // after the program name.
    if (argc < 2)
        return UsageError("no verb given");
    const std::string verb = argv[1];
    // With the verb alone, argc is 2 and both ends coincide, giving an empty list.
    const Arguments arguments(argv + 2, argv + argc);
    if (verb == "--help" || verb == "-h") {
        std::cout << kUsage;
        return kExitOk;
    }
    if (verb == "--version") {
        // The macro has to expand to a string literal, because it is joined to its neighbours at
        // compile time.
        std::cout << "spindrel " SPINDREL_VERSION "\n";
        return kExitOk;
    }
    if (verb == "replay")
        return RunReplay(arguments);
    if (verb == "check")
        return RunCheck(arguments);
    if (verb == "explain")
        return RunExplain(arguments);
    if (verb == "evdev")
        return RunEvdev(arguments);
    // Reached when no comparison matched; they are exact, so "Check" ends here too.
    return UsageError("unknown verb \"" + verb + "\"");
}
