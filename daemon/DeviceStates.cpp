/*
 * Turns a list of devices and decisions into tab-separated text and back, and replaces the states
 * file with it. The writer and the parser must agree on the field order and on the role names,
 * which RoleNamed takes from RoleName. DaemonRunning uses none of this: it asks the lock file.
 */
#include "daemon/DeviceStates.h"

#include "daemon/Daemon.h"
#include "evdev/EventPump.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

const char* const kStatesName = "devices";

namespace {

// Tabs and line feeds separate fields and lines, so one inside a name would shift or split the
// entry.
std::string OneLine(std::string text)
{
    for (char& c : text) {
        if (c == '\t' || c == '\n')
            c = ' ';
    }
    return text;
}

bool RoleNamed(const std::string& name, Role* role)
{
    for (const Role known : {Role::Grab, Role::Watch, Role::Leave}) {
        if (name == RoleName(known)) {
            *role = known;
            return true;
        }
    }
    return false;
}

} // namespace

std::string StatesText(const std::vector<DeviceState>& states)
{
    std::string text;
    for (const DeviceState& state : states) {
        text += OneLine(state.node) + '\t' + RoleName(state.decision.role) + '\t' +
                OneLine(state.name) + '\t' + OneLine(state.decision.reason) + '\n';
    }
    return text;
}

std::vector<DeviceState> ParseStates(const std::string& text)
{
    std::vector<DeviceState> states;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        DeviceState state;
        std::string role;
        // An empty name between two tabs still reads, but an empty reason fails the last getline
        // and drops the line.
        if (std::getline(fields, state.node, '\t') && std::getline(fields, role, '\t') &&
            std::getline(fields, state.name, '\t') && std::getline(fields, state.decision.reason) &&
            RoleNamed(role, &state.decision.role))
            states.push_back(state);
    }
    return states;
}

int WriteStates(const std::string& folder, const std::vector<DeviceState>& states)
{
    const std::string path = folder + "/" + kStatesName;
    const std::string temporary = path + ".new";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    const std::string text = StatesText(states);
    int error = WriteAll(fd, text.data(), text.size());
    // close can report a write that failed late; an earlier error is kept over it.
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
        unlink(temporary.c_str());
    return error;
}

bool DaemonRunning(const std::string& folder)
{
    const std::string lock = folder + "/" + kLockName;
    const int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A shared lock is refused only while another open of the file holds an exclusive one, so two
    // callers asking at once do not mistake each other for a daemon.
    const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}
