// spindrel daemon: the Linux host as one process, for every mouse.
#include "command/Verbs.h"

#ifdef SPINDREL_DAEMON
#include "command/ServiceSettings.h"
#include "daemon/Daemon.h"
#include "daemon/RuntimeFolder.h"

// Gathers the settings, the device choices, the runtime folder and a way to report lines into one
// options object, then hands it to RunDaemon, whose return value becomes the exit status.
int RunDaemonVerb(Invocation& invocation)
{
    Console& console = invocation.console;
    ServiceSettings settings(console, ChooseSettings(invocation.Value(Option::Settings)),
                             StateFolder());
    DaemonOptions options;
    options.choices.take = invocation.Values(Option::Device);
    options.choices.exclude = invocation.Values(Option::Exclude);
    options.folder = RuntimeFolder::OfThisMachine();
    // A pointer to a local, as the lambda below holds a reference to one: both hold until
    // RunDaemon returns.
    options.settings = &settings;
    options.say = [&console](const std::string& line) { console.Error(line); };
    return RunDaemon(options);
}

#else

int RunDaemonVerb(Invocation& invocation)
{
    return ReportNoDaemon(invocation);
}

#endif
