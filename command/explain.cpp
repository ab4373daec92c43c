// spindrel explain: the settings record the filter runs with, field by field,
// and where each value comes from.
#include "command/Arguments.h"
#include "command/HostSettings.h"
#include "command/Verbs.h"
#include "diagnostics/Explanation.h"
#include "diagnostics/SettingsDiagnostics.h"
#include "evdev/LinuxDefaults.h"
#include "text/SafeText.h"

#ifdef SPINDREL_DAEMON
#include "daemon/DeviceError.h"
#include "daemon/RuntimeFolder.h"

#include <climits>
#include <cstdlib>
#endif

namespace {

#ifdef SPINDREL_DAEMON
bool SameFile(const std::string& a, const std::string& b)
{
    char first[PATH_MAX], second[PATH_MAX];
    return a == b || (realpath(a.c_str(), first) != nullptr &&
                      realpath(b.c_str(), second) != nullptr && std::string(first) == second);
}

// When the daemon runs the last good copy of this file instead of it.
void NoteLastGood(Console& console, const SettingsSource& source, const std::string& path)
{
    try {
        const std::optional<DaemonState> running = RuntimeFolder::OfThisMachine().ReadState();
        if (!running || !Runs(running->process) ||
            running->settings.source != SettingsInUse::LastGood ||
            !SameFile(running->settings.file, path))
            return;
        console.Err(FormatDiagnostic(
            source.Name(), nullptr, Severity::Note,
            "spindrel daemon runs the last good copy of this file, saved " +
                Printable(running->settings.saved) + ", as it refused the file at its start",
            console.Colours()));
    } catch (const DeviceError& error) {
        console.Err(FormatDiagnostic(source.Name(), nullptr, Severity::Note,
                                     "cannot tell what spindrel daemon runs: " + error.Text(),
                                     console.Colours()));
    }
}
#endif

} // namespace

int RunExplain(Invocation& invocation)
{
    Console& console = invocation.console;
    const bool addon = invocation.Has(Option::Addon);
    if (addon && invocation.Has(Option::Evdev))
        return UsageError(invocation.verb, std::string("--") + OptionName(Option::Addon) +
                                               " and --" + OptionName(Option::Evdev) +
                                               " are two readings of the file: give one");
    const SettingsChoice choice = ChooseSettings(invocation.operand);
    LoadedFilter file(choice.path);
    const bool detectionOff = !addon && ApplyLinuxDefaults(file.Filter(), file.Readings());

    if (!file.Taken()) {
        const SettingsSource& source = file.Source();
        console.Err(FormatDiagnostic(source, LoadError(source), console.Colours()));
        NoteMissingDefault(console, file, choice);
    }
#ifdef SPINDREL_DAEMON
    if (!addon && choice.path != "-")
        NoteLastGood(console, file.Source(), choice.path);
#endif
    console.Out(invocation.Has(Option::Json) ? ExplainJson(file)
                                             : ExplainTable({file, detectionOff}));
    return file.Taken() ? kExitOk : kExitFailure;
}
