// spindrel daemon's event loop: one process for every mouse and keyboard,
// no threads. It finds devices with udev (its monitor made before the
// devices are listed, so that nothing plugged in meanwhile is missed),
// grabs each mouse into a copy, asks the kernel for the keyboards' modifier
// state at each wheel frame, and answers SIGHUP, SIGTERM and SIGINT.
#ifndef SPINDREL_DAEMON_DAEMON_H
#define SPINDREL_DAEMON_DAEMON_H

#include "daemon/DeviceRole.h"

#include <functional>
#include <string>

class Spindrel;

struct DaemonOptions
{
    DeviceChoices choices;
    std::string runtimeFolder; // where the lock is: /run/spindrel
    const Spindrel* filter;    // the settings to start with, the caller's
    // On SIGHUP: the settings to run from the next frame on, or null to keep
    // the running ones. The caller has reported why; what it returns stays
    // valid until the next call.
    std::function<const Spindrel*()> reload;
    // A line for the journal, without its line feed.
    std::function<void(const std::string&)> say;
};

// The lock's name in the runtime folder; a second daemon refuses to start.
extern const char* const kLockName; // "lock"

// Runs until SIGTERM or SIGINT: returns 0 then, after every copy is gone
// and every mouse ungrabbed; 1 after saying why it could not start (another
// daemon holds the lock, no udev, no signals). Throws std::bad_alloc when
// memory runs out before the devices are found; afterwards a device that
// meets it is left, and said so.
int RunDaemon(const DaemonOptions& options);

#endif // SPINDREL_DAEMON_DAEMON_H
