// The verbs of the Linux host, both interception-tools filters of struct
// input_event records from standard input to standard output: spindrel evdev,
// the filter, and spindrel modifiers, the keyboard's side of a merge.
#include "HostSettings.h"
#include "Verbs.h"

#include <EventPump.h>
#include <FloatText.h>
#include <LinuxDefaults.h>
#include <ModifierNames.h>

#include <unistd.h>

namespace {

int ReportPump(Console& console, const PumpResult& result)
{
    switch (result.outcome) {
    case PumpResult::Ended:
        return kExitOk;
    case PumpResult::PartialEvent:
        console.Error("the input ends in a partial event of " +
                      std::to_string(result.partialBytes) + " bytes (an event is " +
                      std::to_string(sizeof(input_event)) + " bytes)");
        break;
    case PumpResult::ReadFailed:
        console.Error("cannot read the input", result.error);
        break;
    case PumpResult::WriteFailed:
        console.Error("cannot write the output", result.error);
        break;
    }
    return kExitFailure;
}

// A frame as replay prints a message, with the modifiers held:
//     0 2 -> 1 0 B_SCROLL_LOCK
std::string TraceLine(const WheelFrame& frame)
{
    std::string line = FormatFloat(frame.inH) + ' ' + FormatFloat(frame.inV) + " -> " +
                       FormatFloat(frame.outH) + ' ' + FormatFloat(frame.outV);
    for (const ModifierName& modifier : kModifierNames) {
        if ((frame.modifiers & modifier.bit) != 0)
            line += std::string(" ") + modifier.name;
    }
    return line + '\n';
}

} // namespace

int RunEvdev(Invocation& invocation)
{
    Console& console = invocation.console;
    const SettingsChoice settings = ChooseSettings(invocation.Value("settings"));
    if (settings.path == "-")
        return UsageError(invocation.verb, "the settings cannot be standard input, which carries "
                                           "the events");
    SettingsFile file(settings.path);
    const bool settingsUsed = ReportUnusedSettings(console, file, settings);
    ApplyLinuxDefaults(file.Filter(), file.Readings());

    std::vector<WheelFrame> traced;
    EvdevFrames frames(file.Filter(), invocation.Has("trace") ? &traced : nullptr);
    const PumpResult result = PumpEvents(
        STDIN_FILENO, STDOUT_FILENO,
        [&frames](input_event* events, size_t count) { return frames.Process(events, count); },
        [&console, &traced] {
            std::string lines;
            for (const WheelFrame& frame : traced)
                lines += TraceLine(frame);
            console.Err(lines);
            traced.clear();
        });
    const int status = ReportPump(console, result);
    return status == kExitOk && !settingsUsed ? kExitFailure : status;
}

int RunModifiers(Invocation& invocation)
{
    return ReportPump(invocation.console,
                      PumpEvents(STDIN_FILENO, STDOUT_FILENO, KeepModifierEvents));
}
