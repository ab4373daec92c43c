// spindrel check: will the add-on take a settings file, and what will it
// ignore? Diagnostics on standard error, the verdict on standard output.
#include "command/HostSettings.h"
#include "command/LinuxFile.h"
#include "command/Verbs.h"
#include "diagnostics/SettingsDiagnostics.h"
#include "text/SafeText.h"

#ifdef SPINDREL_DAEMON
#include "command/PluggedDevices.h"
#include "daemon/DeviceError.h"

#include <unistd.h>
#endif

namespace {

#ifdef SPINDREL_DAEMON
// On a terminal, where input devices can be read: each block that names
// none of the devices plugged in now, with the closest of their names. Not
// where the output is kept (a script, a log): the devices are this
// machine's, not the file's.
void NoteBlocksThatNameNothing(Console& console, const LinuxFile& file)
{
    if (!isatty(STDERR_FILENO) || file.Linux().Blocks().empty())
        return;
    std::vector<DeviceFacts> found;
    try {
        ReadPluggedDevices(console, &found);
    } catch (const DeviceError&) {
        return;
    }
    if (found.empty())
        return;
    std::vector<const DeviceFacts*> devices;
    for (const DeviceFacts& facts : found)
        devices.push_back(&facts);
    for (const std::string& line :
         BlocksThatNameNothing(file.Linux(), devices,
                               [&file](const DeviceBlock* block) { return file.BlockText(block); }))
        console.Err(FormatDiagnostic(file.Source().Name(), nullptr, Severity::Note, line,
                                     console.Colours()));
}
#endif

} // namespace

int RunCheck(Invocation& invocation)
{
    Console& console = invocation.console;
    const bool quiet = invocation.Has(Option::Quiet);
    const SettingsChoice choice = ChooseSettings(invocation.operand);
    const bool addon = invocation.Has(Option::Addon);
    const LinuxFile host(choice.path);
    const LoadedFilter& file = host.File();

    const size_t warnings =
        ReportDiagnostics(console, file, addon ? nullptr : &host.Linux(), quiet);
    NoteMissingDefault(console, file, choice);
#ifdef SPINDREL_DAEMON
    if (!addon && !quiet && file.Taken())
        NoteBlocksThatNameNothing(console, host);
#endif
    if (!quiet) {
        // The add-on and the daemon take or refuse a file alike.
        const char* reader = addon ? "the add-on" : "spindrel daemon";
        std::string verdict = Printable(file.Source().Name());
        if (!file.Taken()) {
            verdict += std::string(": ") + reader + " does not take this file";
        } else {
            verdict += std::string(": ") + reader + " takes this file";
            if (warnings > 0) {
                verdict += " (" + std::to_string(warnings) +
                           (warnings == 1 ? " warning" : " warnings") +
                           (invocation.Has(Option::Strict)
                                ? std::string(", which --") + OptionName(Option::Strict) +
                                      " counts as failing)"
                                : std::string(")"));
            }
        }
        console.Out(verdict + '\n');
    }
    const bool failsOnWarnings = invocation.Has(Option::Strict) && warnings > 0;
    return file.Taken() && !failsOnWarnings ? kExitOk : kExitFailure;
}
