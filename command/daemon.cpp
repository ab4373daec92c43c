// spindrel daemon: the Linux host as one process, for every mouse.
#include "command/HostSettings.h"
#include "command/Verbs.h"

#ifdef SPINDREL_DAEMON
#include "daemon/Daemon.h"
#include "daemon/MoveOver.h"
#include "daemon/RuntimeFolder.h"
#include "diagnostics/SettingsDiagnostics.h"
#include "evdev/LinuxDefaults.h"

#include <memory>
#include <new>

namespace {

// The settings the daemon runs: loaded, reported and made Linux's.
class Settings
{
  public:
    Settings(Console& console, SettingsChoice choice)
        : fConsole(console), fChoice(std::move(choice))
    {
        fCurrent = std::make_unique<LoadedFilter>(fChoice.path);
        if (fCurrent->Taken())
            ReportDiagnostics(fConsole, *fCurrent, false);
        ReportUnusedSettings(fConsole, *fCurrent, fChoice);
        ApplyLinuxDefaults(fCurrent->Filter(), fCurrent->Readings());
    }

    const Spindrel& Current() const { return fCurrent->Filter(); }

    // SIGHUP: the file again, or the running settings when it cannot be used.
    const Spindrel* Reload()
    {
        std::unique_ptr<LoadedFilter> next;
        try {
            next = std::make_unique<LoadedFilter>(fChoice.path);
        } catch (const std::bad_alloc&) {
            fConsole.Error("out of memory while reading the settings again; the running settings "
                           "stay");
            return nullptr;
        }
        const SettingsSource& source = next->Source();
        if (!next->Taken()) {
            Diagnostic refusal = LoadRefusal(source);
            refusal.message += "; the running settings stay";
            fConsole.Err(FormatDiagnostic(source, refusal, fConsole.Colours()));
            return nullptr;
        }
        ReportDiagnostics(fConsole, *next, false);
        ApplyLinuxDefaults(next->Filter(), next->Readings());
        fConsole.Error("settings read again from " + source.Name());
        // The mice read the old settings until they are given the new ones.
        fPrevious = std::move(fCurrent);
        fCurrent = std::move(next);
        return &fCurrent->Filter();
    }

  private:
    Console& fConsole;
    SettingsChoice fChoice;
    std::unique_ptr<LoadedFilter> fCurrent, fPrevious;
};

} // namespace

int RunDaemonVerb(Invocation& invocation)
{
    Console& console = invocation.console;
    const auto say = [&console](const std::string& line) { console.Error(line); };
    if (MoveOverOldJobs("", say))
        say("udevmon still runs the old jobs until it is restarted: sudo systemctl restart "
            "udevmon");
    Settings settings(console, ChooseSettings(invocation.Value(Option::Settings)));
    DaemonOptions options;
    options.choices.take = invocation.Values(Option::Device);
    options.choices.exclude = invocation.Values(Option::Exclude);
    options.folder = RuntimeFolder::OfThisMachine();
    options.filter = &settings.Current();
    options.reload = [&settings] { return settings.Reload(); };
    options.say = say;
    return RunDaemon(options);
}

#else

int RunDaemonVerb(Invocation& invocation)
{
    return ReportNoDaemon(invocation);
}

#endif
