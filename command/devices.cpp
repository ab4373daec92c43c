// spindrel devices: every input device, and what spindrel daemon does with
// it, or would do when it does not run.
#include "command/Verbs.h"

#ifdef SPINDREL_DAEMON
#include "command/Arguments.h"
#include "command/ServiceOptions.h"
#include "daemon/DeviceError.h"
#include "daemon/RuntimeFolder.h"
#include "daemon/UdevFacts.h"
#include "evdev/LinuxDefaults.h"
#include "text/SafeText.h"

#include <libudev.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace {

// The node's name and its number apart, the number as digits: event2
// before event10, whatever the length of the number.
std::pair<std::string, std::string> NodeKey(const std::string& node)
{
    const size_t digits = node.find_last_not_of("0123456789") + 1;
    std::string number = node.substr(digits);
    number.erase(0, std::min(number.find_first_not_of('0'), number.size()));
    return {node.substr(0, digits), std::string(number.size(), '0') + '|' + number};
}

bool NodeOrder(const DeviceState& a, const DeviceState& b)
{
    return NodeKey(a.node) < NodeKey(b.node);
}

std::string Padded(const std::string& text, size_t width)
{
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

std::string Table(std::vector<DeviceState> states)
{
    std::sort(states.begin(), states.end(), NodeOrder);
    size_t width = 0;
    for (const DeviceState& state : states)
        width = std::max(width, Printable(state.node).size());
    std::string text;
    for (const DeviceState& state : states) {
        text += Padded(Printable(state.node), width + 2) +
                Padded(RoleName(state.decision.role), 7) + Padded(Printable(state.ids), 11) +
                Quoted(state.name) + ": " + Printable(state.decision.reason) + '\n';
    }
    return text;
}

struct UdevUnref
{
    void operator()(udev* context) const { udev_unref(context); }
};

// What the daemon would do now, with these choices; false after telling
// each device that could not be read.
bool WouldDo(Console& console, const DeviceChoices& choices, std::vector<DeviceState>* states)
{
    errno = 0;
    const std::unique_ptr<udev, UdevUnref> context(udev_new());
    if (context == nullptr)
        FailStep(errno != 0 ? errno : ENOMEM, "cannot ask udev");
    bool whole = true;
    std::vector<DeviceFacts> found;
    for (const std::string& syspath : ListInputDevices()) {
        try {
            if (std::optional<DeviceFacts> facts = FactsAt(context.get(), syspath))
                found.push_back(std::move(*facts));
        } catch (const DeviceError& error) {
            if (error.Gone())
                continue;
            console.Error(error.Text());
            whole = false;
        }
    }
    for (const DeviceFacts& facts : found) {
        // A node with a wheel is taken with a mouse of its device.
        const auto mouse = std::find_if(found.begin(), found.end(), [&](const DeviceFacts& other) {
            return &other != &facts && !facts.parent.empty() && other.parent == facts.parent &&
                   GrabsAsMouse(other, choices);
        });
        states->push_back({facts.node, facts.name, IdsText(facts), IdLink(facts),
                           Decide(facts, choices, mouse != found.end() ? &*mouse : nullptr)});
    }
    return whole;
}

// The devices the service's options name, as the daemon would read them
// from its environment file, and those given; false after saying why the
// options cannot be honoured.
bool ChoicesOfTheService(Invocation& invocation, DeviceChoices* choices, bool* optionsGiven)
{
    std::vector<std::string> words;
    std::string fault;
    const std::string path = kLinuxOptionsPath;
    if (!ReadServiceOptions(path, &words, &fault)) {
        invocation.console.Error("cannot honour " + Printable(path) + ": " + fault);
        return false;
    }
    std::vector<char*> argv{const_cast<char*>("daemon")};
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    Invocation service;
    bool help = false;
    if (!ReadVerbArguments(*FindVerb("daemon"), static_cast<int>(argv.size() - 1), argv.data(),
                           &service, &help, &fault) ||
        help) {
        invocation.console.Error(
            "cannot honour the options " + Printable(path) +
            " gives: spindrel daemon would not start with them: " + (help ? "--help" : fault));
        return false;
    }
    *optionsGiven = !words.empty();
    for (const Option id : {Option::Device, Option::Exclude}) {
        std::vector<std::string>& named = id == Option::Device ? choices->take : choices->exclude;
        for (const std::vector<std::string>& from : {service.Values(id), invocation.Values(id)})
            named.insert(named.end(), from.begin(), from.end());
    }
    return true;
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
        bool optionsGiven = false;
        if (!ChoicesOfTheService(invocation, &choices, &optionsGiven))
            return kExitFailure;
        std::vector<DeviceState> states;
        const bool whole = WouldDo(console, choices, &states);
        console.Out(std::string("spindrel daemon does not run; what it would do with each device") +
                    (optionsGiven ? ", with the options of " + Printable(kLinuxOptionsPath) : "") +
                    ":\n");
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
