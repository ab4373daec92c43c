// spindrel explain: the settings record the filter runs with, field by field,
// and where each value comes from.
#include "command/HostSettings.h"
#include "command/Verbs.h"
#include "diagnostics/Explanation.h"
#include "diagnostics/SettingsDiagnostics.h"
#include "evdev/LinuxDefaults.h"

int RunExplain(Invocation& invocation)
{
    Console& console = invocation.console;
    const SettingsChoice choice = ChooseSettings(invocation.operand);
    LoadedFilter file(choice.path);
    const bool detectionOff =
        invocation.Has(Option::Evdev) && ApplyLinuxDefaults(file.Filter(), file.Readings());

    if (!file.Taken()) {
        const SettingsSource& source = file.Source();
        console.Err(FormatDiagnostic(source, LoadError(source), console.Colours()));
        NoteMissingDefault(console, file, choice);
    }
    console.Out(invocation.Has(Option::Json) ? ExplainJson(file)
                                             : ExplainTable({file, detectionOff}));
    return file.Taken() ? kExitOk : kExitFailure;
}
