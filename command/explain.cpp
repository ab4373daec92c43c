// spindrel explain: the settings record the filter runs with, field by field,
// and where each value comes from.
#include "command/Arguments.h"
#include "command/HostSettings.h"
#include "command/LinuxFile.h"
#include "command/Verbs.h"
#include "diagnostics/Explanation.h"
#include "diagnostics/SettingsDiagnostics.h"
#include "text/SafeText.h"

#include <optional>

#ifdef SPINDREL_DAEMON
#include "command/PluggedDevices.h"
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

// The first block a selector of the form given names, as far as the texts
// tell: for a device that is not plugged in.
const DeviceBlock* BlockByText(const LinuxSettings& settings, const Selector& given)
{
    for (const std::unique_ptr<DeviceBlock>& block : settings.Blocks()) {
        for (const Selector& one : block->Selectors()) {
            if (Covers(one, given) || Covers(given, one))
                return block.get();
        }
    }
    return nullptr;
}

void Note(Console& console, const LinuxFile& file, const std::string& note)
{
    console.Err(
        FormatDiagnostic(file.Source().Name(), nullptr, Severity::Note, note, console.Colours()));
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
    size_t chosen = found.size(), count = 0;
    for (size_t i = 0; i < found.size(); i++) {
        if (!Matches(given, IdentityOf(found[i])))
            continue;
        count++;
        // A mouse the daemon takes, before the other nodes of its device.
        if (chosen == found.size() ||
            (placed[i].decision.role == Role::Grab && placed[chosen].decision.role != Role::Grab))
            chosen = i;
    }
    if (chosen < found.size()) {
        const Placed& device = placed[chosen];
        std::string note = named + " names " + DeviceLabel(found[chosen]) +
                           (count > 1 ? ", the first of the " + std::to_string(count) +
                                            " devices it names that the daemon would take"
                                      : "") +
                           ": spindrel daemon runs " + file.BlockText(device.block) + " for it";
        if (device.decision.role != Role::Grab)
            note += "; spindrel daemon does not take it: " + device.decision.reason;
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
#ifdef SPINDREL_DAEMON
    if (!addon && choice.path != "-")
        NoteLastGood(console, source, choice.path);
#endif
    const HostRecord* record = nullptr;
    if (!addon) {
        const size_t blocks = file.Linux().Blocks().size();
        if (device) {
            record = &RecordFor(console, file, *device);
        } else {
            record = &file.Linux().TopLevel();
            if (blocks > 0)
                Note(console, file,
                     "these are the top-level settings; the file has " + std::to_string(blocks) +
                         (blocks == 1 ? " device block" : " device blocks") +
                         ": --device DEVICE shows the settings of a device");
        }
    }
    const Explained explained =
        record != nullptr ? RecordExplained(source, *record)
                          : AddOnExplained(source, file.File().Filter(), file.File().Readings());
    console.Out(invocation.Has(Option::Json) ? ExplainJson(explained) : ExplainTable(explained));
    return file.Taken() ? kExitOk : kExitFailure;
}
