// spindrel evdev: the filter on Linux, an interception-tools filter of
// struct input_event records from standard input to standard output.
#include "command/Arguments.h"
#include "command/HostSettings.h"
#include "command/PumpReport.h"
#include "command/Verbs.h"
#include "evdev/EvdevFrames.h"
#include "evdev/LinuxDefaults.h"
#include "text/WheelText.h"

#include <unistd.h>

namespace {

// A frame as replay prints a message, with the modifiers held: its notches
// as they were written, or its fractions of a notch.
std::string TraceLine(const WheelFrame& frame)
{
    if (frame.notches)
        return WheelLine(frame.in, frame.out, frame.modifiers);
    return WheelLine(NotchFractions(frame.in), NotchFractions(frame.out), frame.modifiers);
}

} // namespace

int RunEvdev(Invocation& invocation)
{
    if (const int refused = CheckBinaryOutput(invocation); refused != kExitOk)
        return refused;
    Console& console = invocation.console;
    const SettingsChoice settings = ChooseSettings(invocation.Value(Option::Settings));
    if (settings.path == "-")
        return UsageError(invocation.verb, "the settings cannot be standard input, which carries "
                                           "the events");
    LoadedFilter file(settings.path);
    // What the filter ignores or reads otherwise in the file goes to the
    // journal under udevmon before the first event.
    if (file.Taken())
        ReportDiagnostics(console, file, false);
    const bool settingsUsed = ReportUnusedSettings(console, file, settings);
    ApplyLinuxDefaults(file.Filter(), file.Readings());

    std::vector<WheelFrame> traced;
    EvdevFrames frames(file.Filter(), invocation.Has(Option::Trace) ? &traced : nullptr);
    const PumpResult result = PumpEvents(STDIN_FILENO, STDOUT_FILENO, frames, [&console, &traced] {
        std::string lines;
        for (const WheelFrame& frame : traced)
            lines += TraceLine(frame);
        console.Err(lines);
        traced.clear();
    });
    const int status = ReportPump(console, result);
    return status == kExitOk && !settingsUsed ? kExitFailure : status;
}
