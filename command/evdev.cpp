// spindrel evdev: the filter on Linux, an interception-tools filter of
// struct input_event records from standard input to standard output.
#include "command/Arguments.h"
#include "command/HostSettings.h"
#include "command/LinuxFile.h"
#include "command/PumpReport.h"
#include "command/Verbs.h"
#include "evdev/EvdevFrames.h"
#include "text/DiagnosticFormat.h"
#include "text/WheelText.h"

#include <cstdio>

#include <unistd.h>

namespace {

// " (vertical at 12.5 notches a second, gain 1.5)", for an axis the curve
// scaled.
std::string PaceText(const char* axis, double speed, uint32 gain)
{
    if (gain == 0)
        return "";
    char measured[32];
    std::snprintf(measured, sizeof measured, "%.1f", speed);
    return std::string(" (") + axis + " at " + measured + " notches a second, gain " +
           GainText(gain) + ")";
}

// "; STAGE: FROM -> TO", for each change of a holding stage.
std::string TransitionsText(const StageTransitions& transitions)
{
    std::string text;
    for (size_t i = 0; i < transitions.count; i++) {
        const StageTransition& one = transitions.seen[i];
        text += std::string("; ") + one.stage + ": " + one.from + " -> " + one.to;
    }
    return text;
}

// A frame as replay prints a message, with the modifiers held: its notches
// as they were written, or its fractions of a notch; with acceleration, the
// speed measured and the gain used; a step a stage held, as it goes out;
// and what the holding stages did.
std::string TraceLine(const WheelFrame& frame)
{
    std::string line = frame.notches ? WheelLine(frame.in, frame.out, frame.modifiers)
                                     : WheelLine(NotchFractions(frame.in),
                                                 NotchFractions(frame.out), frame.modifiers);
    line.pop_back();
    if (frame.released)
        line = "held step out: " + line;
    return line + PaceText("horizontal", frame.speed.h, frame.gain.h) +
           PaceText("vertical", frame.speed.v, frame.gain.v) + TransitionsText(frame.transitions) +
           '\n';
}

// A stream comes from no device a block could name, and goes to a copy of
// the device's own codes.
void NoteTopLevelOnly(Console& console, const LinuxFile& file)
{
    const LinuxSettings& host = file.Linux();
    std::vector<std::string> notes;
    if (!host.Blocks().empty())
        notes.push_back("spindrel evdev has no device to match device blocks against: it runs "
                        "the top-level settings");
    if (host.TopLevel().keys[kHighResolutionWheel].parameter != nullptr)
        notes.push_back(std::string(kLinuxKeys[kHighResolutionWheel].name) +
                        " is spindrel daemon's: spindrel evdev writes the codes of the stream");
    for (const std::string& note : notes)
        console.Err(FormatDiagnostic(file.Source().Name(), nullptr, Severity::Note, note,
                                     console.Colours()));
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
    const LinuxFile file(settings.path);
    // What the filter ignores or reads otherwise in the file goes to the
    // journal under udevmon before the first event.
    if (file.Taken()) {
        ReportDiagnostics(console, file.File(), &file.Linux(), false);
        NoteTopLevelOnly(console, file);
    }
    const bool settingsUsed = ReportUnusedSettings(console, file.File(), settings);

    std::vector<WheelFrame> traced;
    const HostRecord& record = file.Linux().TopLevel();
    EvdevFrames frames(record.filter, record.wheel, CopyResolution::Detected,
                       invocation.Has(Option::Trace) ? &traced : nullptr);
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
