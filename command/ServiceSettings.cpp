/*
 * Decides which settings the daemon runs and keeps the words that tell of it. A start tries the
 * chosen file, then the last good copy, then the built-in settings; a reload either takes the file
 * or leaves everything running as it was. Each file taken is reported, copied to the state folder
 * and only then made current by Run. The status line, the running text and fInUse are set along
 * with it, so they have to change together.
 */
#include "command/ServiceSettings.h"

#include "command/HostSettings.h"
#include "daemon/ServiceFiles.h"
#include "diagnostics/SettingsDiagnostics.h"
#include "text/SafeText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

namespace {

// A diagnostic on one line, for the status: "FILE:LINE:COL: MESSAGE".
std::string OneLine(const SettingsSource& source, const Diagnostic& diagnostic)
{
    // With a place this gives "FILE:12:5: MESSAGE", without one "FILE: MESSAGE".
    std::string text = Printable(source.Name()) + ":";
    if (diagnostic.hasPlace) {
        const Place place = source.PlaceAt(diagnostic.offset);
        text += std::to_string(place.line) + ":" + std::to_string(place.column) + ":";
    }
    return text + " " + diagnostic.message;
}

// When a file was last written, as people read it: "2026-12-25 10:04".
std::string WrittenAt(const std::string& path)
{
    // The time is local time; a file that cannot be examined gives an empty string.
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return "";
    tm local{};
    char text[32];
    localtime_r(&status.st_mtime, &local);
    return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) > 0 ? text : "";
}

// For the status line: " (2 warnings: spindrel check)", "" for none.
std::string WarningsText(size_t warnings)
{
    if (warnings == 0)
        return "";
    return " (" + std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings") +
           ": spindrel check)";
}

} // namespace

std::string StateFolder()
{
    return ServiceFolder("STATE_DIRECTORY", "/var/lib/spindrel");
}

// Each path through here ends in Run, so fCurrent is set once construction is done; Current and
// BlockText use it without a check.
ServiceSettings::ServiceSettings(Console& journal, SettingsChoice choice, std::string stateFolder)
    : fJournal(journal), fChoice(std::move(choice)), fStateFolder(std::move(stateFolder))
{
    fInUse.file = fChoice.path;
    auto file = std::make_unique<LinuxFile>(fChoice.path);
    const std::string name = Printable(file->Source().Name());
    if (file->Taken()) {
        fJournal.Error("settings: " + name);
        const size_t warnings = ReportDiagnostics(fJournal, file->File(), &file->Linux(), false);
        fInUse.copy = KeepAsLastGood(file->File());
        fInUse.source = SettingsInUse::File;
        SetStatus("the settings of " + name + WarningsText(warnings), "");
        Run(std::move(file));
        return;
    }
    // Not there by default: the built-in settings, as the package means.
    if (IsMissingDefault(file->File(), fChoice)) {
        fJournal.Error("settings: the built-in ones, as " + name + " is not there");
        SetStatus("the built-in settings", name + " is not there");
        Run(std::move(file));
        return;
    }
    Diagnostic refused = LoadRefusal(file->Source());
    // Taken before the message is extended below: the status line gets the bare reason, while the
    // journal's diagnostic also says what runs instead.
    const std::string fault = OneLine(file->Source(), refused);
    // A copy that is absent or refused is simply not taken, and the built-in settings run.
    auto copy = std::make_unique<LinuxFile>(LastGoodPath());
    refused.message += copy->Taken() ? kLastGoodInstead : kBuiltInInstead;
    fJournal.Err(FormatDiagnostic(file->Source(), refused, fJournal.Colours()));
    if (copy->Taken()) {
        fInUse.source = SettingsInUse::LastGood;
        fInUse.saved = WrittenAt(LastGoodPath());
        fInUse.copy = LastGoodPath();
        fJournal.Error("settings: the last good copy of " + name + ", saved " + fInUse.saved +
                       " (" + Printable(LastGoodPath()) + "), as " + name + " is refused");
        SetStatus("the last good settings (" + fInUse.saved + ")", fault);
        Run(std::move(copy));
        return;
    }
    fJournal.Error("settings: the built-in ones, as " + name +
                   " is refused and no good copy of it "
                   "was kept");
    SetStatus("the built-in settings", fault);
    // The refused file itself becomes current: a LinuxFile that was not taken stands for the
    // built-in settings.
    Run(std::move(file));
}

void ServiceSettings::SetStatus(const std::string& running, const std::string& fault)
{
    fRunning = running;
    fStatus = "running " + running + (fault.empty() ? "" : "; " + fault);
}

void ServiceSettings::Run(std::unique_ptr<LinuxFile> loaded)
{
    // Keeps one older generation alive for readers that still refer to it. The one before that is
    // destroyed here, so such readers must have moved on before Run is called a second time.
    fPrevious = std::move(fCurrent);
    fCurrent = std::move(loaded);
}

std::string ServiceSettings::BlockText(const DeviceBlock* block) const
{
    return fCurrent->BlockText(block);
}

std::string ServiceSettings::KeepAsLastGood(const LoadedFilter& file)
{
    const std::string_view bytes = file.Source().Bytes();
    const std::string path = LastGoodPath();
    {
        // Writing is skipped when the copy already holds the same bytes. Its modification time,
        // which WrittenAt shows as the time saved, thus stays that of the first save of this
        // content.
        const LoadedFilter kept(path);
        if (kept.Taken() && kept.Source().Bytes() == bytes)
            return path;
    }
    // The result is not looked at: the folder usually exists already, and if it could not be made,
    // the write below fails and reports that.
    mkdir(fStateFolder.c_str(), 0755);
    const int error = WriteFileWhole(path, bytes);
    if (error == ENOMEM)
        throw std::bad_alloc();
    if (error != 0) {
        if (!fKeepFailed)
            fJournal.Error("cannot keep the last good settings in " + Printable(path), error);
    }
    // A successful write clears the flag, so a later failure is told again, while repeated
    // failures in a row are told once.
    fKeepFailed = error != 0;
    return error == 0 ? path : "";
}

// Reads the chosen path anew and swaps it in only if it is taken; a refusal leaves fCurrent and
// fInUse alone. Unlike at a start, a default file that is not there counts as refused too, so
// deleting it and reloading does not bring in the built-in settings.
bool ServiceSettings::Reload(std::string* refusal)
{
    std::unique_ptr<LinuxFile> next;
    try {
        next = std::make_unique<LinuxFile>(fChoice.path);
    } catch (const std::bad_alloc&) {
        *refusal = std::string("out of memory while reading the settings again") + kRunningStay;
        fJournal.Error(*refusal);
        return false;
    }
    const SettingsSource& source = next->Source();
    const std::string name = Printable(source.Name());
    if (!next->Taken()) {
        Diagnostic refused = LoadRefusal(source);
        const std::string fault = OneLine(source, refused);
        refused.message += kRunningStay;
        *refusal = FormatDiagnostic(source, refused);
        fJournal.Err(FormatDiagnostic(source, refused, fJournal.Colours()));
        // What runs stays said, and why the file does not.
        SetStatus(fInUse.source == SettingsInUse::File ? "the settings of " + name + " as last read"
                                                       : fRunning,
                  fault);
        return false;
    }
    const size_t warnings = ReportDiagnostics(fJournal, next->File(), &next->Linux(), false);
    fInUse.copy = KeepAsLastGood(next->File());
    fJournal.Error("settings read again from " + name);
    fInUse.source = SettingsInUse::File;
    // The saved time belongs to the last good copy, which no longer runs.
    fInUse.saved.clear();
    SetStatus("the settings of " + name + WarningsText(warnings), "");
    Run(std::move(next));
    return true;
}
