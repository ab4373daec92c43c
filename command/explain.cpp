// spindrel explain: the settings record the filter runs with, field by field,
// and where each value comes from.
#include "command/Arguments.h"
#include "command/HostSettings.h"
#include "command/LinuxFile.h"
#include "command/Verbs.h"
#include "diagnostics/Explanation.h"
#include "diagnostics/SettingsDiagnostics.h"
#include "text/SafeText.h"

#include <memory>
#include <optional>

#ifdef SPINDREL_DAEMON
#include "command/PluggedDevices.h"
#include "daemon/DeviceError.h"
#include "daemon/RuntimeFolder.h"

#include <climits>
#include <cstdlib>
#endif

namespace {

void Note(Console& console, const LinuxFile& file, const std::string& note)
{
    console.Err(
        FormatDiagnostic(file.Source().Name(), nullptr, Severity::Note, note, console.Colours()));
}

#ifdef SPINDREL_DAEMON
bool SameFile(const std::string& a, const std::string& b)
{
    char first[PATH_MAX], second[PATH_MAX];
    return a == b || (realpath(a.c_str(), first) != nullptr &&
                      realpath(b.c_str(), second) != nullptr && std::string(first) == second);
}

// When the daemon runs a copy of this file rather than the file: its last
// good copy, after refusing the file at its start, or the file as it last
// took it, after refusing a reload. Says which on standard error; returns
// that copy, loaded, when the file itself is refused, so that what is
// shown is what runs; else null.
std::unique_ptr<LinuxFile> DaemonsCopy(Console& console, const LinuxFile& file,
                                       const std::string& path)
{
    std::optional<DaemonState> running;
    try {
        running = RuntimeFolder::OfThisMachine().ReadState();
    } catch (const DeviceError& error) {
        Note(console, file, "cannot tell what spindrel daemon runs: " + error.Text());
        return nullptr;
    }
    if (!running || !Runs(running->process) || !SameFile(running->settings.file, path))
        return nullptr;
    const SettingsInUse& inUse = running->settings;
    std::string note;
    if (inUse.source == SettingsInUse::LastGood)
        note = "spindrel daemon runs the last good copy of this file, saved " +
               Printable(inUse.saved) + ", as it refused the file at its start";
    else if (inUse.source == SettingsInUse::File && !file.Taken())
        note = "spindrel daemon runs this file as it last took it, as it refused a reload since";
    else
        return nullptr;
    std::unique_ptr<LinuxFile> copy;
    if (!file.Taken() && !inUse.copy.empty()) {
        copy = std::make_unique<LinuxFile>(inUse.copy);
        if (copy->Taken())
            note += "; shown here from its copy, " + Printable(inUse.copy);
        else
            copy.reset();
    }
    Note(console, file, note);
    return copy;
}
#endif

// The first block a selector of the form given names, as far as the texts
// tell: for a device that is not plugged in.
const DeviceBlock* BlockByText(const LinuxSettings& settings, const Selector& given)
{
    // Coverage is tried both ways, so a block matches whether its selector is wider or narrower
    // than the one given. Blocks are tried in the order the settings hold them, and the first
    // match wins.
    for (const std::unique_ptr<DeviceBlock>& block : settings.Blocks()) {
        for (const Selector& one : block->Selectors()) {
            if (Covers(one, given) || Covers(given, one))
                return block.get();
        }
    }
    // Null stands for the top-level settings, which the caller falls back to.
    return nullptr;
}

// The record the daemon runs for the device the selector names, said on
// standard error: that of the device plugged in, else as the text tells.
const HostRecord& RecordFor(Console& console, const LinuxFile& file, const Selector& given)
{
    const std::string named = Quoted(given.text);
#ifdef SPINDREL_DAEMON
    std::vector<DeviceFacts> found;
    try {
        ReadPluggedDevices(console, &found);
    } catch (const DeviceError& error) {
        Note(console, file, "cannot list the devices plugged in: " + error.Text());
    }
    const std::vector<Placed> placed = PlaceUnder(file, found, {});
    size_t chosen = found.size(), count = 0, taken = 0;
    for (size_t i = 0; i < found.size(); i++) {
        if (!Matches(given, IdentityOf(found[i])))
            continue;
        count++;
        taken += placed[i].decision.role == Role::Grab;
        // A mouse the daemon takes, before the other nodes of its device.
        if (chosen == found.size() ||
            (placed[i].decision.role == Role::Grab && placed[chosen].decision.role != Role::Grab))
            chosen = i;
    }
    if (chosen < found.size()) {
        const Placed& device = placed[chosen];
        const bool grabbed = device.decision.role == Role::Grab;
        std::string note = named + " names " + DeviceLabel(found[chosen]);
        if (count > 1)
            note += ", of the " + std::to_string(count) + " nodes it names, " +
                    (grabbed ? (taken > 1 ? "the first of the " + std::to_string(taken) +
                                                " the daemon takes"
                                          : "the one the daemon takes")
                             : "the first, as the daemon takes none");
        // What the daemon does with it comes first.
        if (!grabbed)
            note += ": spindrel daemon does not take it (" + device.decision.reason +
                    "); it would run " + file.BlockText(device.block) + " for it";
        else
            note += ": spindrel daemon runs " + file.BlockText(device.block) + " for it";
        Note(console, file, note);
        return device.block != nullptr ? device.block->Record() : file.Linux().TopLevel();
    }
#endif
    const DeviceBlock* block = BlockByText(file.Linux(), given);
    Note(console, file,
         named + " names no device plugged in now: only the blocks' " +
             SelectorFormPlural(given.form) +
             " are matched against it: spindrel daemon would run " + file.BlockText(block) +
             " for it");
    return block != nullptr ? block->Record() : file.Linux().TopLevel();
}

} // namespace

int RunExplain(Invocation& invocation)
{
    Console& console = invocation.console;
    const bool addon = invocation.Has(Option::Addon);
    for (const Option other : {Option::Evdev, Option::Device}) {
        if (addon && invocation.Has(other))
            return UsageError(
                invocation.verb,
                std::string("--") + OptionName(Option::Addon) + " and --" + OptionName(other) +
                    (other == Option::Evdev ? " are two readings of the file: give one"
                                            : " do not go together: the add-on reads no device "
                                              "blocks"));
    }
    std::optional<Selector> device;
    if (const std::optional<std::string> named = invocation.Value(Option::Device))
        device = ReadSelector(*named);
    const SettingsChoice choice = ChooseSettings(invocation.operand);
    const LinuxFile file(choice.path);
    const SettingsSource& source = file.Source();

    if (!file.Taken()) {
        console.Err(FormatDiagnostic(
            source, LoadError(source, addon ? kBuiltInInstead : kWhatTheDaemonDoes),
            console.Colours()));
        NoteMissingDefault(console, file.File(), choice);
    }
    std::unique_ptr<LinuxFile> running;
#ifdef SPINDREL_DAEMON
    if (!addon && choice.path != "-")
        running = DaemonsCopy(console, file, choice.path);
#endif
    const LinuxFile& shown = running ? *running : file;
    const HostRecord* record = nullptr;
    if (!addon) {
        const size_t blocks = shown.Linux().Blocks().size();
        if (device) {
            record = &RecordFor(console, shown, *device);
        } else {
            record = &shown.Linux().TopLevel();
            if (blocks > 0)
                Note(console, shown,
                     "these are the top-level settings; the file has " + std::to_string(blocks) +
                         (blocks == 1 ? " device block" : " device blocks") +
                         ": --device DEVICE shows the settings of a device");
        }
    }
    const Explained explained =
        record != nullptr ? RecordExplained(shown.Source(), *record)
                          : AddOnExplained(source, file.File().Filter(), file.File().Readings());
    console.Out(invocation.Has(Option::Json) ? ExplainJson(explained) : ExplainTable(explained));
    return file.Taken() ? kExitOk : kExitFailure;
}
