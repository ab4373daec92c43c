// spindrel devices: every input device, and what spindrel daemon does with
// it, or would do when it does not run.
#include "command/Verbs.h"

#ifdef SPINDREL_DAEMON
#include "daemon/DeviceStates.h"
#include "daemon/RuntimeFolder.h"
#include "daemon/UdevFacts.h"
#include "text/SafeText.h"

#include <libudev.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>

namespace {

// event2 before event10.
bool NodeOrder(const DeviceState& a, const DeviceState& b)
{
    const auto number = [](const std::string& node) {
        const size_t digits = node.find_last_not_of("0123456789") + 1;
        return std::make_pair(node.substr(0, digits), std::stoul("0" + node.substr(digits)));
    };
    return number(a.node) < number(b.node);
}

std::string Table(std::vector<DeviceState> states)
{
    std::sort(states.begin(), states.end(), NodeOrder);
    size_t width = 0;
    for (const DeviceState& state : states)
        width = std::max(width, state.node.size());
    std::string text;
    for (const DeviceState& state : states) {
        const std::string role = RoleName(state.decision.role);
        text += Printable(state.node) + std::string(width - state.node.size() + 2, ' ') + role +
                std::string(7 - role.size(), ' ') + Quoted(state.name) + ": " +
                Printable(state.decision.reason) + '\n';
    }
    return text;
}

// What the daemon would do now, with these choices.
bool WouldDo(const DeviceChoices& choices, std::vector<DeviceState>* states)
{
    udev* context = udev_new();
    if (context == nullptr)
        return false;
    const bool listed = ForEachInputDevice(context, [&](const DeviceFacts& facts) {
        states->push_back({facts.node, facts.name, Decide(facts, choices)});
    });
    udev_unref(context);
    return listed;
}

} // namespace

int RunDevices(Invocation& invocation)
{
    Console& console = invocation.console;
    const std::string folder = RuntimeFolder();
    std::vector<DeviceState> states;
    if (DaemonRunning(folder)) {
        std::ifstream in(folder + "/" + kStatesName);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in) {
            console.Error("spindrel daemon runs, but " + folder + "/" + kStatesName +
                          " cannot be read");
            return kExitFailure;
        }
        states = ParseStates(text.str());
        console.Out("spindrel daemon runs; what it does with each device:\n");
    } else {
        const DeviceChoices choices{invocation.Values(Option::Device),
                                    invocation.Values(Option::Exclude)};
        if (!WouldDo(choices, &states)) {
            console.Error("cannot list the input devices", errno);
            return kExitFailure;
        }
        console.Out("spindrel daemon does not run; what it would do with each device:\n");
    }
    console.Out(Table(states));
    return kExitOk;
}

#else

int RunDevices(Invocation& invocation)
{
    return ReportNoDaemon(invocation);
}

#endif
