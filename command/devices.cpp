// spindrel devices: every input device, and what spindrel daemon does with
// it, or would do when it does not run.
#include "command/Verbs.h"

#ifdef SPINDREL_DAEMON
#include "command/Arguments.h"
#include "command/HostSettings.h"
#include "command/LinuxFile.h"
#include "command/PluggedDevices.h"
#include "command/ServiceOptions.h"
#include "command/ServiceSettings.h"
#include "command/SettingsPath.h"
#include "daemon/DeviceError.h"
#include "daemon/RuntimeFolder.h"
#include "linuxsettings/LinuxDefaults.h"
#include "text/SafeText.h"

#include <algorithm>
#include <memory>
#include <tuple>

namespace {

// The node's name and its number apart, the number by its length first:
// event0, event2, event10.
std::tuple<std::string, size_t, std::string> NodeKey(const std::string& node)
{
    const size_t digits = node.find_last_not_of("0123456789") + 1;
    std::string number = node.substr(digits);
    // Leading zeros count for nothing, but a number keeps its last digit.
    number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
    return {node.substr(0, digits), number.size(), number};
}

bool IsCopy(const DeviceState& state)
{
    return state.decision.reason.rfind(kCopyReason, 0) == 0;
}

// In node order, each copy right after its mouse, as the record has it.
void InNodeOrder(std::vector<DeviceState>& states)
{
    std::vector<std::vector<DeviceState>> groups;
    for (DeviceState& state : states) {
        if (IsCopy(state) && !groups.empty())
            groups.back().push_back(std::move(state));
        else
            groups.push_back({std::move(state)});
    }
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        return NodeKey(a.front().node) < NodeKey(b.front().node);
    });
    states.clear();
    for (std::vector<DeviceState>& group : groups)
        for (DeviceState& state : group)
            states.push_back(std::move(state));
}

// The width is a minimum: longer text comes back whole, never cut. The comparison comes before the
// subtraction because the sizes are unsigned and would wrap round.
std::string Padded(const std::string& text, size_t width)
{
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// A device a line, and under it, lined up with its ids, its link and the
// settings it runs when it has them.
std::string Table(std::vector<DeviceState> states)
{
    InNodeOrder(states);
    size_t width = 0;
    for (const DeviceState& state : states)
        width = std::max(width, Printable(state.node).size());
    const std::string under(width + 2 + 7, ' ');
    std::string text;
    for (const DeviceState& state : states) {
        text += Padded(Printable(state.node), width + 2) +
                Padded(RoleName(state.decision.role), 7) + Padded(Printable(state.ids), 11) +
                Quoted(state.name) + ": " + Printable(state.decision.reason) + '\n';
        if (!state.link.empty())
            text += under + "link " + Printable(state.link) + '\n';
        if (!state.settings.empty())
            text += under + "runs " + Printable(state.settings) + '\n';
    }
    return text;
}

// The devices the service's options name, as the daemon would read them
// from its environment file, and those given, and the settings file it
// would read; false after saying why the options cannot be honoured.
bool ChoicesOfTheService(Invocation& invocation, DeviceChoices* choices, SettingsChoice* settings,
                         bool* optionsGiven)
{
    std::vector<std::string> words;
    std::string fault;
    const std::string path = kLinuxOptionsPath;
    // Nothing has been written to the caller's outputs at this point, nor at the next failure:
    // they are filled only once the options have parsed.
    if (!ReadServiceOptions(path, &words, &fault)) {
        invocation.console.Error("cannot honour " + Printable(path) + ": " + fault);
        return false;
    }
    // Laid out as main's argv: the verb's name first, a null last, which the count passed below
    // leaves out. Two words make four entries and a count of 3. The pointers lead into the words,
    // so that vector must stay as it is while argv is in use.
    std::vector<char*> argv{const_cast<char*>("daemon")};
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    Invocation service;
    bool help = false;
    // Read against the daemon's own entry in the verb table, so that its rules decide here too. A
    // request for help parses but counts as a refusal, since a daemon given it would not start.
    if (!ReadVerbArguments(*FindVerb("daemon"), static_cast<int>(argv.size() - 1), argv.data(),
                           &service, &help, &fault) ||
        help) {
        invocation.console.Error(
            "cannot honour the options " + Printable(path) +
            " gives: spindrel daemon would not start with them: " + (help ? "--help" : fault));
        return false;
    }
    *optionsGiven = !words.empty();
    *settings = ChooseSettings(service.Value(Option::Settings));
    // Each list gets the service's values first and then those given to this verb: one device from
    // each makes a take list of two. The settings file comes from the service's options alone.
    for (const Option id : {Option::Device, Option::Exclude}) {
        std::vector<std::string>& named = id == Option::Device ? choices->take : choices->exclude;
        for (const std::vector<std::string>& from : {service.Values(id), invocation.Values(id)})
            named.insert(named.end(), from.begin(), from.end());
    }
    return true;
}

// The settings the daemon would run at a start, as it chooses them: the
// file; its last good copy when the file is refused; the built-in settings
// when the file is not there, or is refused and no copy was kept. which
// tells which, for the listing's first line. Throws std::bad_alloc when
// memory runs out.
std::unique_ptr<LinuxFile> SettingsAtAStart(const SettingsChoice& choice, std::string* which)
{
    auto file = std::make_unique<LinuxFile>(choice.path);
    const std::string name = Printable(file->Source().Name());
    if (file->Taken()) {
        *which = "with the settings of " + name;
        return file;
    }
    if (IsMissingDefault(file->File(), choice)) {
        *which = "with the built-in settings, as " + name + " is not there";
        return file;
    }
    const std::string kept = StateFolder() + "/" + ServiceSettings::kLastGoodName;
    auto copy = std::make_unique<LinuxFile>(kept);
    if (copy->Taken()) {
        *which = "with the last good copy of " + name + " (" + Printable(kept) +
                 "), as it would refuse the file (spindrel check tells why)";
        return copy;
    }
    *which = "with the built-in settings, as it would refuse " + name +
             " (spindrel check tells why) and keeps no good copy of it";
    return file;
}

} // namespace

int RunDevices(Invocation& invocation)
{
    Console& console = invocation.console;
    const RuntimeFolder folder = RuntimeFolder::OfThisMachine();
    try {
        const std::optional<DaemonState> running = folder.ReadState();
        if (running && Runs(running->process)) {
            console.Out("spindrel daemon runs; what it does with each device:\n");
            console.Out(Table(running->devices));
            return kExitOk;
        }
        DeviceChoices choices;
        SettingsChoice settingsChoice;
        bool optionsGiven = false;
        if (!ChoicesOfTheService(invocation, &choices, &settingsChoice, &optionsGiven))
            return kExitFailure;
        std::string which;
        const std::unique_ptr<LinuxFile> settings = SettingsAtAStart(settingsChoice, &which);
        std::vector<DeviceFacts> found;
        const bool whole = ReadPluggedDevices(console, &found);
        console.Out(std::string("spindrel daemon does not run; what it would do with each device") +
                    (optionsGiven ? ", with the options of " + Printable(kLinuxOptionsPath) : "") +
                    ", " + which + ":\n");
        std::vector<DeviceState> states;
        const std::vector<Placed> placed = PlaceUnder(*settings, found, choices);
        for (size_t i = 0; i < found.size(); i++) {
            const DeviceFacts& facts = found[i];
            const bool taken = placed[i].decision.role == Role::Grab;
            states.push_back({facts.node, facts.name, IdsText(facts), IdLink(facts),
                              placed[i].decision,
                              taken ? settings->BlockText(placed[i].block) : ""});
        }
        console.Out(Table(states));
        return whole ? kExitOk : kExitFailure;
    } catch (const DeviceError& error) {
        console.Error(error.Text());
        return kExitFailure;
    }
}

#else

int RunDevices(Invocation& invocation)
{
    return ReportNoDaemon(invocation);
}

#endif
